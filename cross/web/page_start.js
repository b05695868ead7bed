// Linked in with --pre-js into the page's module: what the page gives the
// game before it starts.
//
// - The player's home (/home/web_user) is kept in the browser's IndexedDB:
//   the game folder that vx makes there from the data files (/vx-data) and
//   the host settings. It is read back before the game starts, and written
//   after every write the game makes durable (Module.keepFiles).
// - The address's query chooses how the game runs (Module.pageArguments,
//   of index.html): the window, a runner script or a recording of the
//   site, a frame-hash line of each boundary on the console, a seed.
// - The picture is drawn by SDL's software renderer into the canvas, as
//   where a CPU draws the window.
var vxHome = '/home/web_user';

// The site's file `name` (a name of the page's own folder: no other
// folder and no other site), fetched into /site; its path there.
async function vxFetchSiteFile(name) {
  if (!/^[A-Za-z0-9_-][A-Za-z0-9_.-]*$/.test(name)) throw new Error('not a file of the site: ' + name);
  var response = await fetch(name);
  if (!response.ok) throw new Error('cannot fetch ' + name + ': ' + response.status + ' ' + response.statusText);
  return vxWriteSiteFile(name, new Uint8Array(await response.arrayBuffer()));
}

// Writes `data` (bytes, or text as UTF-8) into /site as `name`; its path.
function vxWriteSiteFile(name, data) {
  var path = '/site/' + name;
  FS.mkdirTree('/site');
  FS.writeFile(path, data);
  return path;
}

// What the game is started with: Module.pageArguments(site) of the page,
// with the site's files it names fetched.
async function vxArguments() {
  if (!Module['pageArguments']) return [];
  return Module['pageArguments']({fetch: vxFetchSiteFile, write: vxWriteSiteFile});
}

Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  ENV['SDL_RENDER_DRIVER'] = 'software';
  FS.mkdirTree(vxHome);
  FS.mkdirTree('/session');
  FS.mount(IDBFS, {}, vxHome);
  addRunDependency('vx-start');
  var ready = new Promise(function (resolve) {
    FS.syncfs(true, function (error) {
      if (error) err('The browser keeps no files of the game: ' + error);
      resolve();
    });
  });
  ready.then(vxArguments).then(function (args) {
    arguments_ = args;
    removeRunDependency('vx-start');
  }, function (error) {
    err(String(error.message || error));
    if (Module['onExit']) Module['onExit'](2);
  });
});

// Each call stores the home's files once more; calls wait for the one
// before them.
Module['keepFiles'] = (function () {
  var last = Promise.resolve();
  return function () {
    last = last.then(function () {
      return new Promise(function (resolve) {
        FS.syncfs(false, function (error) {
          if (error) err('The browser did not keep the game\'s files: ' + error);
          resolve();
        });
      });
    });
    return last;
  };
})();

// The page's links read these.
var vxFolder = vxHome + '/.local/share/vx';
var vxSettings = vxHome + '/.config/vx/vx.ini';
var vxRecording = '/session/session.txt';

function vxReadFile(path) {
  try {
    return FS.isFile(FS.stat(path).mode) ? FS.readFile(path) : null;
  } catch (e) {
    return null;
  }
}

// The game folder's files and the host settings, each as {name, data}.
Module['folderFiles'] = function () {
  var files = [];
  var names = [];
  try {
    names = FS.readdir(vxFolder).sort();
  } catch (e) {
    // Not made yet.
  }
  names.forEach(function (name) {
    var data = vxReadFile(vxFolder + '/' + name);
    if (data) files.push({name: name, data: data});
  });
  var settings = vxReadFile(vxSettings);
  if (settings) files.push({name: 'vx.ini', data: settings});
  return files;
};

// This session's recording so far, or null.
Module['sessionRecording'] = function () { return vxReadFile(vxRecording); };
Module['recordingPath'] = vxRecording;
