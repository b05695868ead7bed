// Linked in with --post-js into every module that sleeps (Asyncify).
//
// An invoke_* import calls into the module's table under a JavaScript try,
// and when a C++ exception leaves the call it puts the stack pointer back
// to where it was at the call's start. It reads that stack pointer on
// entry. But a call that slept is entered again by the rewind, where the
// stack pointer is already the sleeping frames' own: a catch after a sleep
// would then keep those frames, and every program hand-over would lose
// some of the stack until it ran out.
//
// The replacements keep the stack pointer of each call's first entry while
// a sleep has unwound it: the unwind leaves the calls innermost first, and
// the rewind enters them again outermost first, so the kept values are a
// stack.
(function () {
  var unwound = [];
  Object.keys(asmLibraryArg).forEach(function (key) {
    var original = asmLibraryArg[key];
    if (typeof original !== 'function' || !original.name.startsWith('invoke_')) return;
    var call = 'dynCall_' + original.name.slice('invoke_'.length);
    asmLibraryArg[key] = function () {
      var sp = Asyncify.state === Asyncify.State.Rewinding ? unwound.pop() : stackSave();
      try {
        return Module[call].apply(null, arguments);
      } catch (e) {
        stackRestore(sp);
        if (e !== e + 0) throw e;
        _setThrew(1, 0);
      } finally {
        if (Asyncify.state === Asyncify.State.Unwinding) unwound.push(sp);
      }
    };
  });
})();
