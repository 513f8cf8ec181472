// The program's side of the page, linked into tile-rescue.js before the generated code, where the
// file system (FS, IDBFS) is in scope. It keeps the save folder in the browser's storage
// (IndexedDB): read back before main starts, written after every save and when the page is hidden.
/* global FS, IDBFS, addRunDependency, removeRunDependency */

var TILE_SAVE_DIR = '/save';
Module['arguments'] = ['--assets', '/assets', '--save-dir', TILE_SAVE_DIR].concat(Module['tileArguments'] || []);

// One page at a time owns the save folder: two would each write their own copy whole, and the
// last would silently undo the other's progress (a second program on the desktop stops the same
// way). The lock is the browser's; it goes when the page does. A second page waits for it: once
// the first one closes, the second reads the progress as the first left it, and plays.
var TILE_LOCK_WAIT_MS = 4000;
var tileOwnsSaves = false;
var tileStorageRead = true;
Module['preRun'] = [].concat(Module['preRun'] || []);
Module['preRun'].push(function lockSaves() {
  FS.mkdir(TILE_SAVE_DIR);
  if (!navigator.locks || !navigator.locks.request) {
    console.warn('[warning] the save folder cannot be locked in this browser; going on without the lock');
    tileOwnsSaves = true;
    tileMountSaves();
    return;
  }
  addRunDependency('tile-lock');
  // A page being reloaded or closed lets go of the lock a moment later (longer on a busy phone):
  // only after that long does this page say that the game is open elsewhere.
  var told = false;
  var timer = setTimeout(function () {
    told = true;
    if (Module['onSavesInUse']) Module['onSavesInUse']();
  }, TILE_LOCK_WAIT_MS);
  navigator.locks.request('tile-rescue-save-folder', function () {
    clearTimeout(timer);
    tileOwnsSaves = true;
    if (told && Module['onSavesFree']) Module['onSavesFree']();
    // Read only now: what the other page saved until it closed is in the storage.
    tileMountSaves();
    removeRunDependency('tile-lock');
    return new Promise(function () {});  // held as long as the page lives
  }).catch(function (e) {
    console.warn('[warning] the save folder cannot be locked: ' + e);
  });
});

function tileMountSaves() {
  try {
    FS.mount(IDBFS, {}, TILE_SAVE_DIR);
  } catch (e) {
    // No IndexedDB here: the game plays, saving in memory for this visit only.
    console.warn('[warning] browser storage unavailable, progress lasts this visit only: ' + e);
    return;
  }
  addRunDependency('tile-saves');
  FS.syncfs(true, function (err) {
    if (err) {
      // Writing this visit's fresh start over a progress that could not be read would lose it.
      tileStorageRead = false;
      console.warn('[warning] cannot read the saved progress from the browser storage (' + err +
        '); this visit is played without saving, and the stored progress is left as it is');
    }
    removeRunDependency('tile-saves');
  });
}

// One write at a time; a save made while one is running is written right after it.
var tileSyncing = false;
var tileSyncAgain = false;
Module['syncSaves'] = function syncSaves(done) {
  if (!tileOwnsSaves || !tileStorageRead || typeof FS === 'undefined' || !FS.syncfs) return;
  if (tileSyncing) {
    tileSyncAgain = true;
    return;
  }
  tileSyncing = true;
  FS.syncfs(false, function (err) {
    tileSyncing = false;
    if (err) console.warn('[warning] cannot write the progress to the browser storage: ' + err);
    if (tileSyncAgain) {
      tileSyncAgain = false;
      Module['syncSaves']();
    }
    Module['savesWritten'] = (Module['savesWritten'] || 0) + (err ? 0 : 1);
    if (typeof done === 'function') done(err);
  });
};

function tileFlushOnHide() {
  if (document.visibilityState === 'hidden') Module['syncSaves']();
}
window.addEventListener('pagehide', function () { Module['syncSaves'](); });
document.addEventListener('visibilitychange', tileFlushOnHide);
