// The page bridge's modules (browser/bridge/) as the script check sees them. The build joins them,
// in the order of browser/bridge/modules.txt, after the prelude (BridgeScriptPrelude() of
// browser/bridge_codec.h) into the body of one function: every top-level name of a module is a
// name of that body. So that a module can be read on its own, its head comment names, in the line
// "// uses: a, b" ("// uses: (none)" for none), the modules before it whose names it uses; the
// rules here hold it to that line, and tell ESLint's own rules which names the prelude and the
// other modules give, so that no-undef and no-unused-vars judge each module as part of the whole.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const {Linter} = require('eslint');

const USES_LINE = /^\/\/ uses:(.*)$/;
const NO_MODULES = '(none)';

// The module files of dir's modules.txt, in their order.
function moduleOrder(dir) {
  return fs.readFileSync(path.join(dir, 'modules.txt'), 'utf8')
      .split('\n')
      .filter(line => line !== '' && !line.startsWith('#'));
}

// The "// uses:" lines among the comment lines that begin text, each as {line, names} (names null
// for a list that is not one of module names).
function usesLines(text) {
  const found = [];
  const lines = text.split('\n');
  for (let i = 0; i < lines.length && (lines[i] === '' || lines[i].startsWith('//')); ++i) {
    const match = USES_LINE.exec(lines[i]);
    if (!match) continue;
    const list = match[1].trim();
    const names = list === NO_MODULES ? [] : list.split(/\s*,\s*/);
    found.push({line: i + 1, names: names.every(name => /^[a-z_]+$/.test(name)) ? names : null});
  }
  return found;
}

// How a declaration binds its name: 'let', 'const', 'var', 'function' or 'class'.
function kindOf(definition) {
  if (definition.type === 'Variable') return definition.parent.kind;
  return definition.type === 'ClassName' ? 'class' : 'function';
}

// The language options of a part of the bridge's body: a script in strict mode; the last part,
// which ends the body, returns from it.
function bodyOptions(returns) {
  return {
    sourceType: 'script',
    parserOptions: {ecmaFeatures: {globalReturn: returns, impliedStrict: true}},
  };
}

// The names that text declares at its top level (name -> kind) and the names it uses without
// declaring them; empty when it does not parse (its own check then says why).
function scopeFacts(text, returns) {
  const facts = {declared: new Map(), used: new Set()};
  const collect = {
    create(context) {
      return {
        'Program:exit'() {
          const global = context.sourceCode.scopeManager.globalScope;
          const top = returns ? global.childScopes[0] : global;
          for (const variable of top.variables.filter(variable => variable.defs.length > 0)) {
            facts.declared.set(variable.name, kindOf(variable.defs[0]));
          }
          for (const reference of global.through) facts.used.add(reference.identifier.name);
        },
      };
    },
  };
  new Linter().verify(text, {
    files: ['**'],
    languageOptions: bodyOptions(returns),
    plugins: {facts: {rules: {collect}}},
    rules: {'facts/collect': 'error'},
  }, 'part.js');
  return facts;
}

// What the check knows of the bridge: for each module (by its name, the file's without ".js", in
// the order of modules.txt) its file, its "// uses:" lines and its facts; and the prelude's facts.
function bridgeFacts(dir, preludeFile) {
  const files = moduleOrder(dir);
  const strays = fs.readdirSync(dir).filter(file => file.endsWith('.js') && !files.includes(file));
  if (strays.length > 0) {
    throw new Error(`${strays.join(', ')} in ${dir}: no module of modules.txt, so the build ` +
                    'leaves it out of the bridge');
  }
  const modules = new Map();
  files.forEach((file, at) => {
    const text = fs.readFileSync(path.join(dir, file), 'utf8');
    const returns = at === files.length - 1;
    modules.set(path.basename(file, '.js'), {
      file: path.join(dir, file), at, returns, uses: usesLines(text), ...scopeFacts(text, returns),
    });
  });
  return {modules, prelude: scopeFacts(fs.readFileSync(preludeFile, 'utf8'), false)};
}

// ESLint's globals of declared names: a 'let' or 'var' may be assigned, any other is read only.
function globalsOf(declared) {
  const globals = {};
  for (const [name, kind] of declared) {
    globals[name] = kind === 'let' || kind === 'var' ? 'writable' : 'readonly';
  }
  return globals;
}

// ESLint's globals of the prelude's names, all read only: the call's parameters are its `let`s,
// which takeParameters alone sets.
function preludeGlobals(facts) {
  return Object.fromEntries([...facts.prelude.declared.keys()].map(name => [name, 'readonly']));
}

// The name of the module of file, or undefined for a file that is none.
function moduleNameOf(facts, file) {
  for (const [name, module] of facts.modules) {
    if (path.resolve(module.file) === path.resolve(file)) return name;
  }
  return undefined;
}

// What is wrong with the uses line `names` of module, whose lint sees the names of the other
// modules in global (the global scope): a message for each fault, empty for none.
function usesLineFaults(facts, module, names, global) {
  // The names of the module `name` that this one uses (a name that this one declares too is its
  // own: the rule bridge/shared tells of it).
  const usedOf = name => [...facts.modules.get(name).declared.keys()].filter(
      declared => !module.declared.has(declared) &&
          (global.set.get(declared)?.references.length ?? 0) > 0);
  return names.map((name, i) => {
    if (!facts.modules.has(name)) return `"${name}" is no module of modules.txt.`;
    if (facts.modules.get(name).at >= module.at) {
      return `"${name}" does not come before this module in modules.txt.`;
    }
    if (names.indexOf(name) !== i) return `"${name}" is named twice.`;
    return usedOf(name).length === 0 ? `No name of "${name}" is used here.` : null;
  }).filter(fault => fault !== null);
}

// The first reference of each name of another module that this one uses though its uses line
// does not name that module, with that module's name.
function unnamedUses(facts, self, names, global) {
  const found = [];
  for (const [other, module] of facts.modules) {
    if (other === self || names.includes(other)) continue;
    for (const name of module.declared.keys()) {
      const reference = facts.modules.get(self).declared.has(name) ? undefined :
          global.set.get(name)?.references[0];
      if (reference) found.push({name, other, reference});
    }
  }
  return found;
}

// The head comment's "// uses:" line: one, naming modules before this one, each of which this one
// uses a name of; and every name of another module that this one uses is of a module that the
// line names.
function usesRule(facts) {
  const lineAt = line => ({start: {line, column: 0}, end: {line, column: 0}});
  return {
    meta: {type: 'problem', schema: []},
    create(context) {
      const self = moduleNameOf(facts, context.filename);
      if (self === undefined) return {};
      const module = facts.modules.get(self);
      return {
        'Program:exit'() {
          if (module.uses.length !== 1) {
            context.report({loc: lineAt(1),
                            message: `The head comment needs one line "// uses: a, b" (or ` +
                                     `"// uses: ${NO_MODULES}"), not ${module.uses.length}.`});
            return;
          }
          const {line, names} = module.uses[0];
          if (names === null) {
            context.report({loc: lineAt(line),
                            message: 'The uses line is no list of module names.'});
            return;
          }
          const global = context.sourceCode.scopeManager.globalScope;
          for (const message of usesLineFaults(facts, module, names, global)) {
            context.report({loc: lineAt(line), message});
          }
          for (const {name, other, reference} of unnamedUses(facts, self, names, global)) {
            context.report({node: reference.identifier,
                            message: `'${name}' is of the module "${other}", which the uses line ` +
                                     'does not name.'});
          }
        },
      };
    },
  };
}

// Where else than in the module self name is declared ("the prelude", 'the module "x"'), or
// undefined.
function declaredElsewhere(facts, self, name) {
  if (facts.prelude.declared.has(name)) return 'the prelude';
  const other = [...facts.modules.keys()].find(
      module => module !== self && facts.modules.get(module).declared.has(name));
  return other === undefined ? undefined : `the module "${other}"`;
}

function usedElsewhere(facts, self, name) {
  return [...facts.modules].some(([other, module]) => other !== self && module.used.has(name));
}

// Every top-level name of a module is its own: neither the prelude nor another module declares it
// (the joined body would not parse, or one function would silently replace the other). A name
// that another module uses counts as used here.
function sharedRule(facts) {
  return {
    meta: {type: 'problem', schema: []},
    create(context) {
      const self = moduleNameOf(facts, context.filename);
      if (self === undefined) return {};
      const module = facts.modules.get(self);
      return {
        Program(node) {
          const global = context.sourceCode.scopeManager.globalScope;
          const top = module.returns ? global.childScopes[0] : global;
          for (const variable of top.variables.filter(variable => variable.defs.length > 0)) {
            const elsewhere = declaredElsewhere(facts, self, variable.name);
            if (elsewhere !== undefined) {
              context.report({node: variable.defs[0].name,
                              message: `'${variable.name}' is also declared by ${elsewhere}.`});
            }
            if (usedElsewhere(facts, self, variable.name)) {
              context.sourceCode.markVariableAsUsed(variable.name, node);
            }
          }
        },
      };
    },
  };
}

// The plugin "bridge" of the modules' rules, over facts.
function bridgePlugin(facts) {
  return {rules: {uses: usesRule(facts), shared: sharedRule(facts)}};
}

module.exports = {bridgeFacts, bridgePlugin, bodyOptions, globalsOf, preludeGlobals};
