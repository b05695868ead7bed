// Linked in with --pre-js: under Node.js the program's getenv() sees the
// environment it was started with, as a native program's would, instead of
// only the few variables that emscripten makes up. In a browser it does
// nothing. ENV exists only once the runtime's own code has run, and only in
// a program that reads its environment at all.
if (typeof process === 'object' && process.env) {
  Module['preRun'] = [].concat(Module['preRun'] || [], function () {
    if (typeof ENV === 'object') Object.assign(ENV, process.env);
  });
}
