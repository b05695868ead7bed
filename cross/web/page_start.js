// Linked in with --pre-js: the game runs in its folder /vx, which the
// page's data files fill, as a game folder on disk would; and its picture
// is drawn by SDL's software renderer into the canvas, as where a CPU
// draws the window.
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  ENV['SDL_RENDER_DRIVER'] = 'software';
  try {
    FS.mkdir('/vx');
  } catch (e) {
    // Made already by the data files' loader.
  }
  FS.chdir('/vx');
});
