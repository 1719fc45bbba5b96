#!/usr/bin/env node
// Makes the shell's command table and the UI's typed calls from the one
// contract, desktop/commands.json:
//
//   node generate-commands.mjs cpp <dir>   command_table.cpp, command_declarations.hpp
//   node generate-commands.mjs ui <dir>    commands.ts, shellBridge.ts, bridge.ts
//
// Node rather than Python: the UI cannot be built without Node, and the shell
// embeds the UI's build, so Node is there wherever either is built; Python
// would be a second requirement of the UI's build. Plain JavaScript, no
// packages: the build runs it before anything is installed or compiled.
//
// The contract is checked before anything is written (names, types, limits,
// that each command has one handler and either a UI call or a reason to stay
// without one); a fault stops the build with the command it concerns. Files
// are rewritten only when their text changes, so an unchanged contract
// rebuilds nothing.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const contractPath = path.join(
  path.dirname(fileURLToPath(import.meta.url)),
  "..",
  "commands.json",
);
const BANNER =
  "Generated from desktop/commands.json by desktop/tools/generate-commands.mjs: edit those, not this.";
const I32_MIN = -2147483648;
const I32_MAX = 2147483647;
const ARG_TYPES = new Set(["i32", "string", "boolean", "object", "any"]);

function fault(where, text) {
  throw new Error(`${contractPath}: ${where}: ${text}`);
}

/** cmd_ + the name without "plugin:" and with "|" as "_": one handler per command. */
export function handlerName(command) {
  const bare = command.replace(/^plugin:/, "").replace(/\|/g, "_");
  if (!/^[a-z][a-z0-9_]*$/.test(bare))
    fault(command, "the name makes no C++ handler name");
  return `cmd_${bare}`;
}

function checkArg(where, arg) {
  if (typeof arg.name !== "string" || !/^[A-Za-z][A-Za-z0-9]*$/.test(arg.name))
    fault(where, "an argument without a name");
  const at = `${where} argument ${arg.name}`;
  if (!ARG_TYPES.has(arg.type))
    fault(at, `unknown type ${JSON.stringify(arg.type)}`);
  const known = new Set([
    "name",
    "type",
    "optional",
    "min",
    "max",
    "clamp",
    "minLength",
    "maxLength",
    "enum",
  ]);
  for (const key of Object.keys(arg))
    if (!known.has(key)) fault(at, `unknown field ${key}`);
  if (
    (arg.min !== undefined || arg.max !== undefined || arg.clamp) &&
    arg.type !== "i32"
  ) {
    fault(at, "min, max and clamp apply to i32 only");
  }
  if (
    (arg.minLength !== undefined || arg.maxLength !== undefined || arg.enum) &&
    arg.type !== "string"
  ) {
    fault(at, "minLength, maxLength and enum apply to strings only");
  }
  if (arg.optional && arg.type === "i32")
    fault(at, "an optional i32 has no check yet");
  if (
    arg.clamp !== undefined &&
    (typeof arg.clamp !== "object" || !Number.isInteger(arg.clamp.min ?? 0))
  ) {
    fault(at, "clamp is {min}");
  }
  const min = arg.min ?? I32_MIN;
  const max = arg.max ?? I32_MAX;
  if (
    !Number.isInteger(min) ||
    !Number.isInteger(max) ||
    min < I32_MIN ||
    max > I32_MAX ||
    min > max
  ) {
    fault(at, `the range ${min}..${max} is not a range of 32-bit integers`);
  }
  const minLength = arg.minLength ?? 0;
  const maxLength = arg.maxLength ?? Number.MAX_SAFE_INTEGER;
  if (
    !Number.isInteger(minLength) ||
    !Number.isInteger(maxLength) ||
    minLength < 0 ||
    minLength > maxLength
  ) {
    fault(at, `the lengths ${minLength}..${maxLength} are not a range`);
  }
  if (
    arg.enum &&
    (!Array.isArray(arg.enum) ||
      arg.enum.length < 2 ||
      arg.enum.some((v) => typeof v !== "string"))
  ) {
    fault(at, "enum lists two or more texts");
  }
}

function checkAnswer(where, answer, allowFallback) {
  if (answer === undefined) return;
  const forms = Object.keys(answer);
  const ok =
    forms.length === 1 &&
    (forms[0] === "value" ||
      (forms[0] === "void" && answer.void === true) ||
      (forms[0] === "throw" && typeof answer.throw === "string") ||
      (allowFallback &&
        forms[0] === "fallback" &&
        /^[A-Za-z]+$/.test(answer.fallback)));
  if (!ok)
    fault(
      where,
      `an answer is one of {value}, {void: true}, {throw}${allowFallback ? ", {fallback}" : ""}`,
    );
}

/** Reads and checks the contract. */
export function readContract() {
  const contract = JSON.parse(readFileSync(contractPath, "utf8"));
  const names = new Set();
  const handlers = new Set();
  const uiNames = new Set();
  for (const command of contract.commands) {
    const where = `command ${JSON.stringify(command.name)}`;
    if (typeof command.name !== "string" || command.name === "")
      fault("a command", "has no name");
    if (names.has(command.name)) fault(where, "is declared twice");
    names.add(command.name);
    const handler = handlerName(command.name);
    if (handlers.has(handler))
      fault(where, `shares the handler ${handler} with another command`);
    handlers.add(handler);
    if (typeof command.permission !== "string" || command.permission === "")
      fault(where, "has no permission");
    if (typeof command.result !== "string") fault(where, "has no result type");
    if (!Array.isArray(command.args)) fault(where, "has no argument list");
    const argNames = new Set();
    for (const arg of command.args) {
      checkArg(where, arg);
      if (argNames.has(arg.name))
        fault(where, `names the argument ${arg.name} twice`);
      argNames.add(arg.name);
    }
    if ((command.ui === undefined) === (command.unused === undefined)) {
      fault(
        where,
        "needs either ui (the UI call) or unused (why it stays without one)",
      );
    }
    if (command.ui !== undefined) {
      if (!/^[a-z][A-Za-z0-9]*$/.test(command.ui) || uiNames.has(command.ui))
        fault(where, `bad or repeated ui name`);
      uiNames.add(command.ui);
    }
  }
  const operations = new Set();
  for (const op of contract.operations) {
    const where = `operation ${JSON.stringify(op.name)}`;
    if (!/^[a-z][A-Za-z0-9]*$/.test(op.name ?? "") || operations.has(op.name))
      fault(where, "bad or repeated name");
    operations.add(op.name);
    if (op.page !== undefined) continue;
    if ((op.command === undefined) === (op.composed === undefined))
      fault(where, "needs either command or composed");
    if (!Array.isArray(op.params) || typeof op.result !== "string")
      fault(where, "needs params and result");
    if (op.command !== undefined) {
      const command = contract.commands.find((c) => c.name === op.command);
      if (!command?.ui)
        fault(where, `names ${op.command}, which is no command the UI calls`);
      if (command.args.length !== op.params.length)
        fault(where, `takes ${op.params.length} of ${op.command}'s args`);
    }
    checkAnswer(where, op.answer, false);
    checkAnswer(where, op.browser, true);
    checkAnswer(where, op.refused, true);
    if (op.browser === undefined)
      fault(where, "says nothing of what it answers in a browser");
  }
  return contract;
}

function writeIfChanged(file, text) {
  if (existsSync(file) && readFileSync(file, "utf8") === text) return;
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(file, text);
}

// --- the shell -----------------------------------------------------------------

const cppString = (text) => JSON.stringify(text);

// Every field spelled out: a designated initializer that leaves one out is
// a warning (an error in the libc++ build) with some compilers.
function cppArg(arg) {
  const fields = [
    `.key = ${cppString(arg.name)}`,
    `.type = ArgType::${arg.type}`,
    `.optional = ${arg.optional ? "true" : "false"}`,
    `.min = ${arg.min ?? I32_MIN}`,
    `.max = ${arg.max ?? I32_MAX}`,
    `.min_length = ${arg.minLength ?? 0}`,
    `.max_length = ${arg.maxLength === undefined ? "std::numeric_limits<std::size_t>::max()" : arg.maxLength}`,
    `.one_of = {${(arg.enum ?? []).map(cppString).join(", ")}}`,
  ];
  return `{${fields.join(", ")}}`;
}

function generateCpp(contract, dir) {
  const declarations = [
    "#pragma once",
    `// ${BANNER}`,
    "// The handler of every command; each is written by hand in its area's file.",
    "",
    "#include <functional>",
    "#include <string>",
    "",
    "#include <nlohmann/json.hpp>",
    "",
    '#include "commands/commands.hpp"',
    '#include "support/result.hpp"',
    "",
    "namespace norvale::command_handlers {",
    "",
    "using json = nlohmann::json;",
    "using Reply = std::function<void(result<std::string>)>;",
    "",
    ...contract.commands.map(
      (c) =>
        `void ${handlerName(c.name)}(CommandContext& ctx, const json& args, const Reply& reply);  // ${c.name}`,
    ),
    "",
    "}  // namespace norvale::command_handlers",
    "",
  ];
  const table = [
    `// ${BANNER}`,
    "",
    "#include <limits>",
    "",
    '#include "command_declarations.hpp"',
    '#include "commands/command_handlers.hpp"',
    "",
    "namespace norvale::command_handlers {",
    "",
    "const std::vector<CommandEntry>& command_table() {",
    "    static const std::vector<CommandEntry> table = {",
    ...contract.commands.map(
      (c) =>
        `        {{${cppString(c.name)}, ${cppString(c.permission)}, {${c.args.map(cppArg).join(", ")}}}, ` +
        `&${handlerName(c.name)}},`,
    ),
    "    };",
    "    return table;",
    "}",
    "",
    "}  // namespace norvale::command_handlers",
    "",
  ];
  writeIfChanged(
    path.join(dir, "command_declarations.hpp"),
    declarations.join("\n"),
  );
  writeIfChanged(path.join(dir, "command_table.cpp"), table.join("\n"));
}

// --- the UI --------------------------------------------------------------------

function tsArgType(arg) {
  const base = {
    i32: "number",
    string: arg.enum ? arg.enum.map((v) => `'${v}'`).join(" | ") : "string",
    boolean: "boolean",
    object: "Record<string, unknown>",
    any: "unknown",
  }[arg.type];
  return arg.optional ? `${base} | null` : base;
}

/** Type names of ../types that the given type texts use. */
function typeImports(texts) {
  const known = new Set(["Array", "Record", "Promise"]);
  const found = new Set();
  for (const text of texts)
    for (const [word] of text.matchAll(/\b[A-Z][A-Za-z]+\b/g))
      if (!known.has(word)) found.add(word);
  return [...found].sort();
}

function importTypes(texts) {
  const names = typeImports(texts);
  return names.length
    ? [`import type { ${names.join(", ")} } from '../types';`]
    : [];
}

function tsValue(answer) {
  if (answer.void) return "undefined";
  return JSON.stringify(answer.value).replace(/"/g, "'");
}

function generateUi(contract, dir) {
  const uiCommands = contract.commands.filter((c) => c.ui);
  const byName = new Map(contract.commands.map((c) => [c.name, c]));

  const commands = [
    `// ${BANNER}`,
    "// One typed call per command the UI sends; each rejects with the shell's",
    "// text. Used inside the shell only (by shellBridge and services/, loaded on demand).",
    "import { invoke } from '../core';",
    ...importTypes(uiCommands.map((c) => c.result)),
    "",
    "/** A whole number in the range the shell takes: cut, and clamped into it. */",
    "function clamp(value: number, min: number, max: number): number {",
    "  const n = Math.trunc(Number(value));",
    "  if (!Number.isFinite(n) || n < min) return min;",
    "  return Math.min(n, max);",
    "}",
    "",
  ];
  for (const c of uiCommands) {
    const params = c.args
      .map((a) => `${a.name}${a.optional ? "?" : ""}: ${tsArgType(a)}`)
      .join(", ");
    const values = c.args.map((a) =>
      a.clamp
        ? `${a.name}: clamp(${a.name}, ${a.clamp.min ?? a.min ?? I32_MIN}, ${a.max ?? I32_MAX})`
        : a.name,
    );
    const args = values.length ? `, { ${values.join(", ")} }` : "";
    commands.push(`export function ${c.ui}(${params}): Promise<${c.result}> {`);
    commands.push(`  return invoke<${c.result}>('${c.name}'${args});`);
    commands.push("}", "");
  }

  const shellOps = contract.operations.filter((op) => op.page === undefined);
  const direct = shellOps.filter((op) => op.command !== undefined);
  const paramList = (op) =>
    op.params.map(([name, type]) => `${name}: ${type}`).join(", ");
  const argList = (op) => op.params.map(([name]) => name).join(", ");
  const composed = new Map();
  for (const op of shellOps.filter((o) => o.composed !== undefined)) {
    composed.set(op.composed, [...(composed.get(op.composed) ?? []), op.name]);
  }
  const operations = [
    `// ${BANNER}`,
    "// The shell side of desktopBridge, loaded as one piece inside the shell only,",
    "// on the first call that needs it: the operations that are one command each,",
    "// and those composed by hand in services/. Each rejects when the shell does;",
    "// what that answers is bridge.ts's matter.",
    "import * as shell from './commands';",
    ...importTypes(
      direct.flatMap((op) => [op.result, ...op.params.map(([, type]) => type)]),
    ),
    ...[...composed].map(
      ([module, names]) =>
        `export { ${names.join(", ")} } from '../${module}';`,
    ),
    "",
  ];
  for (const op of direct) {
    const command = byName.get(op.command);
    const call = `shell.${command.ui}(${argList(op)})`;
    operations.push(
      `export async function ${op.name}(${paramList(op)}): Promise<${op.result}> {`,
    );
    if (op.answer) {
      operations.push(`  await ${call};`);
      if (!op.answer.void) operations.push(`  return ${tsValue(op.answer)};`);
    } else if (op.result === "boolean") {
      operations.push(`  return Boolean(await ${call});`);
    } else {
      operations.push(`  return ${call};`);
    }
    operations.push("}", "");
  }

  const policy = (answer, op) => {
    if (answer === undefined) return "undefined";
    if (answer.fallback)
      return `() => fallbacks.${answer.fallback}(${argList(op)})`;
    if (answer.throw)
      return `() => { throw new Error(${JSON.stringify(answer.throw).replace(/"/g, "'")}); }`;
    return `() => ${tsValue(answer)}`;
  };
  const bridge = [
    `// ${BANNER}`,
    "// The one way from the UI to the desktop shell, with what each operation",
    "// answers in a browser and when the shell rejects (the contract says it,",
    "// `applyPolicy` applies it). The shell side is loaded inside the shell only,",
    "// on the first call that needs it.",
    "import * as fallbacks from '../fallbacks';",
    "import { applyPolicy } from '../policy';",
    ...importTypes(
      shellOps.flatMap((op) => [
        op.result,
        ...op.params.map(([, type]) => type),
      ]),
    ),
    "",
    "const shell = () => import('./shellBridge');",
    "",
    "export const desktopBridge = Object.freeze({",
  ];
  for (const op of contract.operations) {
    if (op.$comment) bridge.push(`  // ${op.$comment}`);
    if (op.page !== undefined) {
      bridge.push(`  ${op.name}: fallbacks.${op.page},`);
      continue;
    }
    const warn =
      op.warn === undefined
        ? ""
        : `, ${JSON.stringify(op.warn).replace(/"/g, "'")}`;
    bridge.push(
      `  ${op.name}: (${paramList(op)}): Promise<${op.result}> =>`,
      `    applyPolicy(async () => (await shell()).${op.name}(${argList(op)}), ` +
        `${policy(op.browser, op)}, ${policy(op.refused, op)}${warn}),`,
    );
  }
  bridge.push(
    "});",
    "",
    "export type DesktopBridge = typeof desktopBridge;",
    "",
  );

  writeIfChanged(path.join(dir, "commands.ts"), commands.join("\n"));
  writeIfChanged(path.join(dir, "shellBridge.ts"), operations.join("\n"));
  writeIfChanged(path.join(dir, "bridge.ts"), bridge.join("\n"));
}

const [what, dir] = process.argv.slice(2);
if (fileURLToPath(import.meta.url) === path.resolve(process.argv[1] ?? "")) {
  try {
    const contract = readContract();
    if (what === "cpp" && dir) generateCpp(contract, dir);
    else if (what === "ui" && dir) generateUi(contract, dir);
    else throw new Error("usage: generate-commands.mjs cpp|ui <output folder>");
  } catch (error) {
    console.error(
      `generate-commands: ${error instanceof Error ? error.message : String(error)}`,
    );
    process.exit(1);
  }
}
