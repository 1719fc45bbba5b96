// The shell side of share images: the clipboard and the save dialog.
import { invoke } from '../plugins/core';

export async function copySharePngToClipboard(dataUrl: string): Promise<void> {
  await invoke('copy_share_png_to_clipboard', { dataUrl });
}

/** True once saved; false when the user cancelled the dialog. */
export async function saveSharePng(dataUrl: string, defaultName: string, title: string): Promise<boolean> {
  return (await invoke<unknown>('save_share_png', { dataUrl, defaultName, title })) === true;
}
