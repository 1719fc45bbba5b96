export const MENU_MIN_WIDTH = 176;
const MENU_GAP = 6;
const EDGE = 8;

export interface MenuPlacement {
  left: number;
  top: number;
}

/** Right-aligned to the button, kept 8 px inside the window; above it only when below is too small and above is roomier. */
export function placeShareMenu(
  button: { top: number; bottom: number; right: number },
  menu: { width: number; height: number },
  viewport: { width: number; height: number },
): MenuPlacement {
  const width = Math.max(MENU_MIN_WIDTH, menu.width);
  const left = Math.max(EDGE, Math.min(button.right - width, viewport.width - width - EDGE));
  const below = viewport.height - button.bottom - MENU_GAP;
  const above = button.top - MENU_GAP;
  if (below < menu.height + EDGE && above > below) {
    return { left, top: Math.max(EDGE, button.top - MENU_GAP - menu.height) };
  }
  return { left, top: Math.min(button.bottom + MENU_GAP, viewport.height - menu.height - EDGE) };
}
