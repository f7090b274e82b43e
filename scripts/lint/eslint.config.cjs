// ESLint's configuration of the script check (scripts/check-scripts.sh, which installs ESLint and
// runs it from the top of the source tree): the scripts that Velmora puts into pages, the page
// bridge's modules each as a part of the bridge's function body, and the bridge joined as the
// page runs it. VELMORA_PRELUDE names the file of the prelude (BridgeScriptPrelude()) and
// VELMORA_JOINED_BRIDGE that of the joined bridge, both written by the check.
'use strict';

const path = require('node:path');
const js = require('@eslint/js');
const globals = require('globals');
const {bridgeFacts, bridgePlugin, bodyOptions, globalsOf, preludeGlobals} =
    require('./bridge_modules.cjs');

const top = path.resolve(__dirname, '../..');
const bridgeDir = path.join(top, 'browser/bridge');
const relative = file => path.relative(top, file);
const preludeFile = process.env.VELMORA_PRELUDE;
const joinedFile = process.env.VELMORA_JOINED_BRIDGE;
if (!preludeFile || !joinedFile) {
  throw new Error('VELMORA_PRELUDE and VELMORA_JOINED_BRIDGE name the files that ' +
                  'scripts/check-scripts.sh writes');
}

// The members of the window that a page script may name bare. The window's other lowercase
// members (name, status, top, parent, length, event, origin ...) are words that a script means as
// names of its own far more often: a name that the prelude or a module stopped declaring would
// otherwise fall through to one of them unseen. The interfaces and namespaces (Document, CSS ...)
// may all be named, and so may the language's own globals.
const WINDOW_MEMBERS = ['window', 'document', 'addEventListener', 'getComputedStyle', 'setTimeout',
                        'clearTimeout', 'performance', 'crypto'];
const browserGlobals = Object.fromEntries(Object.entries(globals.browser).filter(
    ([name]) => /^[A-Z]/.test(name) || WINDOW_MEMBERS.includes(name)));

// ESLint's recommended rules (no-undef and no-unused-vars among them); a catch clause may leave
// its error unnamed in use.
const rules = {
  ...js.configs.recommended.rules,
  'no-unused-vars': ['error', {caughtErrors: 'none'}],
};

const facts = bridgeFacts(bridgeDir, preludeFile);
const bridge = bridgePlugin(facts);
const allModuleNames = {};
for (const module of facts.modules.values()) {
  Object.assign(allModuleNames, globalsOf(module.declared));
}

// Each module knows the prelude's names and those of every other module (the rule bridge/uses
// holds it to the modules that its uses line names); its own are its own.
const moduleConfigs = [...facts.modules.values()].map(module => {
  const others = {...allModuleNames};
  for (const name of module.declared.keys()) delete others[name];
  return {
    files: [relative(module.file)],
    languageOptions: {
      ...bodyOptions(module.returns),
      globals: {...browserGlobals, ...preludeGlobals(facts), ...others},
    },
    plugins: {bridge},
    rules: {
      ...rules,
      'no-redeclare': ['error', {builtinGlobals: false}],
      'bridge/uses': 'error',
      'bridge/shared': 'error',
    },
  };
});

module.exports = [
  {
    // The page scripts beside the bridge's modules: plain scripts.
    files: ['browser/*.js', 'browser/fixtures/*.js', 'res/demo/*.js'],
    languageOptions: {sourceType: 'script', globals: browserGlobals},
    rules,
  },
  {
    // The frame channel calls the bridge that page_bridge.cc keeps in its world.
    files: ['browser/frame_channel.js'],
    languageOptions: {globals: {velmoraBridgeCall: 'readonly'}},
  },
  ...moduleConfigs,
  {
    // The bridge as the page runs it: it parses as one body, and no module's first line goes on
    // with the statement that ends the module before it.
    files: [relative(joinedFile)],
    languageOptions: bodyOptions(true),
    rules: {'no-unexpected-multiline': 'error'},
  },
];
