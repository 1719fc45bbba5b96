// Start-up order: importing the stores below runs their start-up reads before
// anything renders — the language choice, the stored session, the forced light
// theme — and the first render waits for the chosen language's table.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { BrowserRouter } from 'react-router-dom';
import { i18nReady } from '@/i18n';
import '@/session';
import '@/theme';
import { AppRoot } from '@/app';
import './index.css';

const root = document.getElementById('root');
if (!root) throw new Error('mount point #root missing from index.html');

void i18nReady.finally(() => {
  createRoot(root).render(
    <StrictMode>
      <BrowserRouter>
        <AppRoot />
      </BrowserRouter>
    </StrictMode>,
  );
});
