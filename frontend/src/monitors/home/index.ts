// The home brief page comes in its own chunk: it is the first screen after
// sign-in but not part of what the sign-in screen needs to start.
import { createElement, lazy, Suspense } from 'react';

const Page = lazy(() => import('./HomeBriefPage').then((module) => ({ default: module.HomeBriefPage })));

export function HomeBriefPage() {
  return createElement(Suspense, { fallback: null }, createElement(Page));
}

export { prefetchHomeData } from './prefetch';
