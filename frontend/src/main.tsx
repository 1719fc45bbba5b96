// Start-up order: importing the stores below runs their start-up reads before
// anything renders — the language choice, the stored session, the forced light
// theme — and the first render waits for the chosen language's texts.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { BrowserRouter } from 'react-router-dom';
import { i18nReady, loadAllTexts } from '@/i18n';
import { sessionStore } from '@/session';
import '@/theme';
import { AppRoot } from '@/app';
import './index.css';

const root = document.getElementById('root');
if (!root) throw new Error('mount point #root missing from index.html');

// Signed out, the first screen needs only the start part of the language's
// table; signed in, the whole table comes before the first render, as the
// frame's screens show the rest.
const textsReady = sessionStore.getState().token ? loadAllTexts() : i18nReady;

void textsReady.finally(() => {
  createRoot(root).render(
    <StrictMode>
      <BrowserRouter>
        <AppRoot />
      </BrowserRouter>
    </StrictMode>,
  );
});
