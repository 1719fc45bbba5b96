import { defineConfig, mergeConfig } from 'vite';
import { fileURLToPath } from 'node:url';
import base from './vite.config.ts';

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url));

// The component gallery: its own root, entry and output folder, so nothing of it
// can end up in the shipped bundle in dist/.
export default mergeConfig(
  base,
  defineConfig({
    root: here('./gallery'),
    publicDir: here('./public'),
    build: { outDir: here('./dist-gallery'), emptyOutDir: true },
    server: { port: 5174 },
  }),
);
