import { useEffect, useLayoutEffect, useRef } from 'react';
import { Outlet, useNavigate } from 'react-router-dom';
import { FeedItemReader } from '@/feed';
import { ConfirmProvider, TransientNotice } from '@/kit';
import { commandRegistry, paletteStore, useWideViewport, workspaceLayoutStore } from '@/layout';
import { QueryProvider } from '@/query';
import { CommandPalette } from './CommandPalette';
import { CompactFrame } from './CompactFrame';
import { DesktopFrame } from './DesktopFrame';
import { ImpersonationBanner } from './ImpersonationBanner';
import { OfflineLine } from './OfflineLine';
import { registerFrameCommands } from './frameCommands';
import { createFrameKeyHandler } from './keyboard';

function MainArea({ wide }: { wide: boolean }) {
  return (
    <main
      id="app-main-scroll"
      className={
        wide
          ? 'tex-linen min-h-0 flex-1 overflow-y-auto'
          : 'tex-linen min-h-0 flex-1 overflow-y-auto pb-[calc(3.5rem+env(safe-area-inset-bottom)+0.75rem)]'
      }
    >
      {/* At least the window's height and growing with the screen: the scroll area's bottom padding,
          which keeps the last rows (a list's pager) above the tab bar, only counts after a box that
          holds all of the content, not after content overflowing a fixed-height one. */}
      {wide ? <Outlet /> : <div className="mx-auto min-h-full w-full max-w-[80rem]">{<Outlet />}</div>}
    </main>
  );
}

/** Every signed-in screen renders inside this frame: the rail or the tab bar, the banner, the palette. */
export function AppFrame() {
  const wide = useWideViewport();
  const navigate = useNavigate();
  // The router hands out a new navigate function with every path. The commands
  // and the key handler are installed once per frame and read the current one
  // when they run: installing them again on each move would reorder the
  // palette and drop a pending G sequence.
  const navigateRef = useRef(navigate);
  useLayoutEffect(() => {
    navigateRef.current = navigate;
  }, [navigate]);

  useEffect(() => {
    void workspaceLayoutStore.getState().hydrate();
  }, []);

  // Attached before the frame is first painted, so that a shortcut pressed
  // as soon as the rail shows is not lost.
  useLayoutEffect(() => {
    if (!wide) return;
    const go = (path: string) => void navigateRef.current(path);
    const removeCommands = registerFrameCommands(go);
    const onKeyDown = createFrameKeyHandler({ commands: commandRegistry.listCommands, navigate: go });
    window.addEventListener('keydown', onKeyDown);
    return () => {
      window.removeEventListener('keydown', onKeyDown);
      removeCommands();
      paletteStore.getState().closePalette();
    };
  }, [wide]);

  // Its own confirmation provider, so the frame's sign-out works wherever the
  // frame is mounted, also under a root that provides none. The query client
  // lives with the frame, so the sign-in screens never load it.
  return (
    <QueryProvider>
      <ConfirmProvider>
        <div className="flex h-screen flex-col overflow-hidden">
          <ImpersonationBanner />
          <OfflineLine />
          {wide ? (
            <DesktopFrame>
              <MainArea wide />
            </DesktopFrame>
          ) : (
            <CompactFrame>
              <MainArea wide={false} />
            </CompactFrame>
          )}
          {/* One reader for both layouts; any screen opens it through the reader store. */}
          <FeedItemReader />
          <TransientNotice />
          {wide ? <CommandPalette /> : null}
        </div>
      </ConfirmProvider>
    </QueryProvider>
  );
}
