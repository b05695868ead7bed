// Linked in with --pre-js: the game runs in its folder /vx, which the
// page's data files fill, as a game folder on disk would.
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  try {
    FS.mkdir('/vx');
  } catch (e) {
    // Made already by the data files' loader.
  }
  FS.chdir('/vx');
});
