import { desktopBridge, isDesktopShell } from '@/desktop';
import { translate } from '@/i18n';
import { noticeStore } from '@/kit';
import { SHARE_COLORS } from './ShareCard';

export const CAPTURE_TIMEOUT_MS = 8_000;
export const SHARE_FILE_NAME = 'norvale-share.png';

/** Only pictures that are already in the page; a remote one would make the capture wait on the network. */
function keepNode(node: HTMLElement): boolean {
  if (!(node instanceof HTMLImageElement)) return true;
  const src = node.getAttribute('src') ?? '';
  return src === '' || src.startsWith('data:') || src.startsWith('blob:');
}

/** The card as a PNG data URL at twice its size, or a "capture timeout" failure after 8 seconds. */
export async function captureShareCard(element: HTMLElement, timeoutMs: number = CAPTURE_TIMEOUT_MS): Promise<string> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error('capture timeout')), timeoutMs);
  });
  try {
    // The rasteriser comes with the first capture, not with the screens that offer sharing.
    const capture = import('html-to-image').then(({ toPng }) =>
      toPng(element, {
        pixelRatio: 2,
        cacheBust: false,
        skipFonts: true,
        backgroundColor: SHARE_COLORS.paper,
        filter: keepNode,
      }),
    );
    return await Promise.race([capture, timeout]);
  } finally {
    clearTimeout(timer);
  }
}

/** The bytes of a base64 data URL, typed by its own media type. */
export function dataUrlToBlob(dataUrl: string): Blob {
  const comma = dataUrl.indexOf(',');
  const head = comma < 0 ? '' : dataUrl.slice(0, comma);
  const payload = comma < 0 ? dataUrl : dataUrl.slice(comma + 1);
  const type = /^data:([^;,]+)/.exec(head)?.[1] || 'image/png';
  const binary = atob(payload);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return new Blob([bytes], { type });
}

export async function copyShareCard(element: HTMLElement): Promise<boolean> {
  try {
    if (isDesktopShell()) {
      await desktopBridge.copySharePngToClipboard(await captureShareCard(element));
    } else {
      const clipboard = navigator.clipboard;
      if (typeof ClipboardItem === 'undefined' || typeof clipboard?.write !== 'function') {
        throw new Error('clipboard image unsupported');
      }
      const blob = dataUrlToBlob(await captureShareCard(element));
      await clipboard.write([new ClipboardItem({ 'image/png': blob })]);
    }
    noticeStore.getState().success(translate('share.copied'));
    return true;
  } catch (error) {
    console.error('[share] copy failed', error);
    noticeStore.getState().error(translate('share.copyFailed'));
    return false;
  }
}

export type SaveResult = 'saved' | 'cancelled' | false;

export async function saveShareCard(element: HTMLElement): Promise<SaveResult> {
  try {
    const dataUrl = await captureShareCard(element);
    if (isDesktopShell()) {
      const saved = await desktopBridge.saveSharePng(dataUrl, SHARE_FILE_NAME, translate('share.save'));
      if (!saved) return 'cancelled';
    } else {
      const link = document.createElement('a');
      link.href = dataUrl;
      link.download = SHARE_FILE_NAME;
      link.style.display = 'none';
      document.body.appendChild(link);
      link.click();
      link.remove();
    }
    noticeStore.getState().success(translate('share.saved'));
    return 'saved';
  } catch (error) {
    console.error('[share] save failed', error);
    noticeStore.getState().error(translate('share.saveFailed'));
    return false;
  }
}
