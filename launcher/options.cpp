// Host options of the executables (being built).
