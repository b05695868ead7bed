// The platform layer's vx_keep_files() in WebAssembly (linked in with
// --js-library): after each write that the game makes durable, a module
// that sleeps awaits the page's Module.keepFiles(), which stores the
// player's files in the browser. Elsewhere, and without that hook, it does
// nothing.
mergeInto(LibraryManager.library, {
#if ASYNCIFY
  vx_keep_files__deps: ['$Asyncify'],
  vx_keep_files: function () {
    var keep = Module['keepFiles'];
    if (keep) return Asyncify.handleAsync(keep);
  },
#else
  vx_keep_files: function () {},
#endif
});
