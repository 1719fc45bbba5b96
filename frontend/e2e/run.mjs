// Browser tests: every *.e2e.mjs file beside this one, against the built UI.
// Filled in by the UI issues; with no test files it says so and passes.
import { readdirSync } from 'node:fs';
const files = readdirSync(new URL('.', import.meta.url)).filter((f) => f.endsWith('.e2e.mjs'));
if (files.length === 0) console.log('no browser tests yet');
for (const f of files) await import(new URL(f, import.meta.url));
