// The game's web page in Chromium, driven by playwright-core: the
// recordings replay in the page to the frame hashes of the Linux tests; a
// first start played by key and mouse reaches combat, and its pilot is
// still there after a reload; the menu in the page is the golden picture.
//
//   node page_test.mjs SITE RECORDINGS GOLDEN OUT
//
// SITE is the built site, RECORDINGS the folder of the recordings and their
// .hashes files, GOLDEN that of the golden pictures; the screenshots go into
// OUT. CHROMIUM names the browser (default /usr/bin/chromium).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {chromium} from 'playwright-core';

const [site, recordings, golden, out] = process.argv.slice(2);
fs.mkdirSync(out, {recursive: true});

// --- the site, from a server of the test's own on 127.0.0.1

const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
               '.txt': 'text/plain'};

// The site's files, then the recordings and the golden pictures as files of
// the site (each a plain name of its folder).
function serve(roots) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://host').pathname).slice(1) || 'index.html';
    const file = /^[A-Za-z0-9_.-]+$/.test(name) && !name.startsWith('.') &&
                 roots.map((root) => path.join(root, name)).find((f) => fs.statSync(f, {throwIfNoEntry: false})?.isFile());
    if (!file) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

let server, browser, origin;

before(async () => {
  server = await serve([site, recordings, golden]);
  origin = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    // Root in CI.
    args: ['--no-sandbox'],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
});

// --- a page of the game, with what it writes to the console

// A frame-hash line: the boundary, the program, the picture's hash.
const hashLine = /^\d+ (VT_M|VX_M|ZEK2|ZEK_D) [0-9a-f]{16}$/;

class GamePage {
  static async open(context, query) {
    const game = new GamePage(await context.newPage());
    await game.load(query);
    return game;
  }

  constructor(page) {
    this.page = page;
    this.lines = [];
    this.errors = [];
    page.on('console', (message) => {
      const text = message.text();
      if (hashLine.test(text)) this.lines.push({text, time: performance.now()});
    });
    page.on('pageerror', (error) => {
      if (error.message !== 'ExitStatus') this.errors.push(error.message);
    });
  }

  async load(query) {
    this.lines = [];
    this.loaded = performance.now();
    await this.page.goto(origin + query);
  }

  async reload() {
    this.lines = [];
    this.loaded = performance.now();
    await this.page.reload();
  }

  program() {
    return this.lines.length ? this.lines.at(-1).text.split(' ')[1] : '';
  }

  // Waits until `done()` holds, checked every 20 ms, for at most `seconds`.
  async until(what, done, seconds = 60) {
    const end = performance.now() + seconds * 1000;
    while (!done()) {
      assert.deepEqual(this.errors, [], `the page failed while waiting for ${what}`);
      if (performance.now() > end) {
        const status = await this.page.textContent('#status');
        assert.fail(`no ${what} in ${seconds} s (last program: ${this.program()}; the page says: ${status})`);
      }
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }

  // Waits for `count` more frame boundaries.
  async boundaries(count) {
    const end = this.lines.length + count;
    await this.until(`${count} boundaries`, () => this.lines.length >= end);
  }

  async startOf(program) {
    await this.until(`start of ${program}`, () => this.program() === program);
  }

  async exitStatus(seconds) {
    await this.page.waitForFunction(() => window.vxExitStatus !== undefined, null, {timeout: seconds * 1000});
    return this.page.evaluate(() => window.vxExitStatus);
  }

  // A click at (x, y) of the mouse's 640 x 200 range on the screens of 200
  // rows, as the recordings' mouse lines give it.
  async click(x, y) {
    const box = await this.page.locator('canvas').boundingBox();
    await this.page.mouse.click(box.x + ((x + 0.5) * box.width) / 640, box.y + ((y + 0.5) * box.height) / 200);
  }

  async screenshot(name) {
    const file = path.join(out, name);
    await this.page.locator('canvas').screenshot({path: file});
    return file;
  }

  // The game folder's file `name` as text, or null.
  async folderFile(name) {
    return this.page.evaluate((name) => {
      const file = Module.folderFiles().find((f) => f.name === name);
      return file ? new TextDecoder().decode(file.data) : null;
    }, name);
  }

  // How many pixels of the golden picture `name` differ from the screenshot
  // `file` at their places in it (the middle of each picture pixel's
  // block, which the window's scaling leaves unblended), of how many.
  async differenceFromGolden(file, name) {
    const shot = 'data:image/png;base64,' + fs.readFileSync(file).toString('base64');
    return this.page.evaluate(async ({shot, name}) => {
      const pixels = async (source) => {
        const img = new Image();
        img.src = source;
        await img.decode();
        const canvas = new OffscreenCanvas(img.width, img.height);
        const context = canvas.getContext('2d');
        context.drawImage(img, 0, 0);
        return {width: img.width, height: img.height, data: context.getImageData(0, 0, img.width, img.height).data};
      };
      const [taken, wanted] = [await pixels(shot), await pixels(name)];
      let differing = 0;
      for (let y = 0; y < wanted.height; ++y) {
        for (let x = 0; x < wanted.width; ++x) {
          const tx = Math.floor(((x + 0.5) * taken.width) / wanted.width);
          const ty = Math.floor(((y + 0.5) * taken.height) / wanted.height);
          const a = (ty * taken.width + tx) * 4, b = (y * wanted.width + x) * 4;
          let distance = 0;
          for (let c = 0; c < 3; ++c) distance += Math.abs(taken.data[a + c] - wanted.data[b + c]);
          if (distance > 24) ++differing;
        }
      }
      return {differing, total: wanted.width * wanted.height};
    }, {shot, name});
  }
}

// --- the tests

// Runs `run` with a browser context of its own (a fresh profile: no
// storage of the page yet), closed after.
async function inBrowser(options, run) {
  const context = await browser.newContext(options);
  try {
    return await run(context);
  } finally {
    await context.close();
  }
}

for (const recording of fs.readdirSync(recordings).filter((f) => f.endsWith('.txt')).sort()) {
  test(`the recording ${recording} replays in the page to the Linux frame hashes`, async () => {
    await inBrowser({}, async (context) => {
      const game = await GamePage.open(context, `?script=${recording}&frame-hashes=1`);
      assert.equal(await game.exitStatus(600), 0);
      const expected = fs.readFileSync(path.join(recordings, recording.replace(/\.txt$/, '.hashes')), 'utf8')
                           .split('\n').filter((line) => line);
      assert.deepEqual(game.lines.map((line) => line.text), expected);
    });
  });
}

test('a first start played by key and mouse flies a mission, and the pilot is there after a reload', async () => {
  // A 1280 x 960 canvas under the page's buttons: the picture at twice its size.
  await inBrowser({viewport: {width: 1280, height: 1002}}, async (context) => {
    const game = await GamePage.open(context, '?frame-hashes=1&seed=1');
    await game.boundaries(10);
    // The sound waits for the player's first click, as browsers require.
    const sound = () => game.page.evaluate(() => Module.SDL2?.audioContext?.state ?? 'none');
    assert.equal(await sound(), 'suspended');
    await game.page.locator('canvas').click();
    await game.page.waitForFunction(() => Module.SDL2.audioContext.state === 'running');
    await game.page.keyboard.type('ace');
    await game.page.keyboard.press('Enter');
    await game.boundaries(20);
    const menu = await game.screenshot('page-command-center.png');

    // BEGIN, then MISSION, INSTANT ACTION and LAUNCH in mission preparation.
    await game.click(400, 5);
    await game.startOf('VX_M');
    await game.boundaries(6);
    await game.screenshot('page-mission-preparation.png');
    for (const [x, y] of [[50, 165], [50, 165], [50, 195]]) {
      await game.click(x, y);
      await game.boundaries(11);
    }
    await game.startOf('ZEK2');
    // A click in combat captures the mouse (pointer lock), as the window does.
    const locked = () => game.page.evaluate(() => document.pointerLockElement?.id ?? null);
    await game.page.locator('canvas').click();
    await game.page.waitForFunction(() => document.pointerLockElement?.id === 'canvas');
    // Ten seconds of combat, 35 frames a second.
    const flying = game.lines.length;
    await game.boundaries(350);
    const combat = game.lines.slice(flying);
    console.log(`combat in the page: ${((combat.length - 1) / ((combat.at(-1).time - combat[0].time) / 1000)).toFixed(1)} ` +
                'frames a second');
    await game.screenshot('page-combat.png');
    await game.page.keyboard.press('Escape');
    await game.boundaries(5);
    await game.page.keyboard.press('y');
    await game.until('the end of the mission', () => game.program() !== 'ZEK2');
    await game.boundaries(2);
    assert.equal(await locked(), null, 'the mouse stays captured after combat');
    assert.match(await game.folderFile('PILOT.DAT'), /ACE/i);

    // The page's recording of the session, downloaded and watched in the
    // page (at eight times the pace), shows the same frames.
    await game.boundaries(5);
    const played = game.lines.map((line) => line.text);
    const [download] = await Promise.all([game.page.waitForEvent('download'), game.page.click('#recording')]);
    const recording = path.join(out, 'page-session.txt');
    await download.saveAs(recording);
    await Promise.all([game.page.waitForNavigation(), game.page.setInputFiles('#watch', recording)]);
    game.lines = [];
    await game.boundaries(1);
    for (let i = 0; i < 3; ++i) await game.page.keyboard.press('+');
    assert.equal(await game.exitStatus(300), 0);
    const watched = game.lines.map((line) => line.text);
    assert.ok(watched.length > 400, `the recording replayed ${watched.length} boundaries`);
    assert.deepEqual(watched, played.slice(0, watched.length));

    const first = await game.differenceFromGolden(menu, 'command_center_menu.png');
    assert.ok(first.differing <= first.total / 100, `the menu differs in ${first.differing} of ${first.total} pixels`);

    // The reload starts where a fresh start with a pilot does: at the menu,
    // with the pilot active.
    await game.reload();
    await game.boundaries(30);
    const again = await game.differenceFromGolden(await game.screenshot('page-after-reload.png'),
                                                  'command_center_menu.png');
    assert.ok(again.differing <= again.total / 100, `after the reload the menu differs in ${again.differing} pixels`);
    assert.match(await game.folderFile('PILOT.DAT'), /ACE/i);

    // EXIT ends the game, which writes the host settings as it ends.
    await game.click(40, 5);
    assert.equal(await game.exitStatus(60), 0);
    assert.match(await game.page.textContent('#status'), /^The game has ended/);
    assert.match(await game.folderFile('vx.ini'), /fullscreen/);
  });
});

test('a broken file in the kept folder shows the game\'s fatal screen, and the page says it', async () => {
  await inBrowser({}, async (context) => {
    const game = await GamePage.open(context, '?frame-hashes=1');
    await game.boundaries(5);
    // The browser's copy of VX.CFG (the home's IndexedDB, by its path) made
    // to hold no number: the reload reads it back into the folder.
    const stored = await game.page.evaluate(async () => {
      const db = await new Promise((resolve, reject) => {
        const request = indexedDB.open('/home/web_user');
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      const store = db.transaction('FILE_DATA', 'readwrite').objectStore('FILE_DATA');
      const key = '/home/web_user/.local/share/vx/VX.CFG';
      const entry = await new Promise((resolve) => { store.get(key).onsuccess = (event) => resolve(event.target.result); });
      if (!entry) return false;
      entry.contents = new TextEncoder().encode('abc\r\n');
      entry.timestamp = new Date();
      await new Promise((resolve) => { store.put(entry, key).onsuccess = resolve; });
      return true;
    });
    assert.ok(stored, 'the browser keeps no VX.CFG of the game folder');
    await game.reload();
    const said = 'VX.CFG, line 1: "abc" is not a number';
    await game.page.waitForFunction((said) => document.getElementById('status').textContent.includes(said), said);
    await game.page.waitForTimeout(500);
    await game.screenshot('page-fatal.png');
    await game.page.locator('canvas').click();
    assert.equal(await game.exitStatus(60), 1);
    assert.match(await game.page.textContent('#status'), /^The game stopped: VX.CFG, line 1/);
  });
});

// What the address asks for is outside input: refused with a message, the
// game not started.
const refusedQueries = [
  ['?script=../CMakeCache.txt', 'not a file of the site: ../CMakeCache.txt'],
  ['?script=%2Fetc%2Fpasswd', 'not a file of the site: /etc/passwd'],
  ['?replay=https://example.com/x.txt', 'not a file of the site: https://example.com/x.txt'],
  ['?replay=missing.txt', 'cannot fetch missing.txt: 404'],
  ['?script=options_screen.txt&seed=12x', '--seed: not a number: 12x'],
];
for (const [query, said] of refusedQueries) {
  test(`the page refuses ${query}`, async () => {
    await inBrowser({}, async (context) => {
      const game = await GamePage.open(context, query);
      assert.notEqual(await game.exitStatus(60), 0);
      const status = await game.page.textContent('#status');
      assert.ok(status.includes(said), `the page says: ${status}`);
      assert.equal(game.lines.length, 0);
    });
  });
}

test("the page's first frame is the fresh game's, and how long the load takes to show it", async () => {
  await inBrowser({}, async (context) => {
    const game = await GamePage.open(context, '?frame-hashes=1');
    await game.boundaries(1);
    const fresh = fs.readFileSync(path.join(recordings, 'options_screen.hashes'), 'utf8').split('\n')[0];
    assert.equal(game.lines[0].text, fresh);
    // Beside the time the page's own files took to arrive: the rest is the
    // module's start and the game's.
    const seconds = (game.lines[0].time - game.loaded) / 1000;
    const fetched = await game.page.evaluate(() => Math.max(...performance.getEntriesByType('resource')
      .filter((entry) => /\/vx\.(js|wasm|data)$/.test(entry.name)).map((entry) => entry.responseEnd)));
    console.log(`load to the first frame: ${seconds.toFixed(3)} s; the page's files fetched after ` +
                `${(fetched / 1000).toFixed(3)} s`);
  });
});
