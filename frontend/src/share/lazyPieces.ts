// The start points load with their first appearance: the monitor screens that
// show them are part of the start-up download, sharing is not.
import { createElement, lazy, Suspense, type ComponentType } from 'react';
import type { DevelopmentShareButtonProps, NotificationShareButtonProps } from './ShareButtons';
import type { ShareMenuProps } from './ShareMenu';

function onDemand<P extends object>(load: () => Promise<ComponentType<P>>, name: string): ComponentType<P> {
  const Lazy = lazy(() => load().then((component) => ({ default: component })));
  function OnDemand(props: P) {
    return createElement(Suspense, { fallback: null }, createElement(Lazy, props));
  }
  OnDemand.displayName = `OnDemand(${name})`;
  return OnDemand;
}

export const ShareMenu = onDemand<ShareMenuProps>(() => import('./ShareMenu').then((m) => m.ShareMenu), 'ShareMenu');
export const DevelopmentShareButton = onDemand<DevelopmentShareButtonProps>(
  () => import('./ShareButtons').then((m) => m.DevelopmentShareButton),
  'DevelopmentShareButton',
);
export const NotificationShareButton = onDemand<NotificationShareButtonProps>(
  () => import('./ShareButtons').then((m) => m.NotificationShareButton),
  'NotificationShareButton',
);
