import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './gallery.css';
import { loadAllTexts } from '@/i18n';
import { Gallery } from './Gallery';

// The gallery shows pieces from every screen, so it reads the whole table.
void loadAllTexts();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Gallery />
  </StrictMode>,
);
