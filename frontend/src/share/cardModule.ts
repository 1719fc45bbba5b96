export { ShareCard, NARROW_CARD_WIDTH, WIDE_CARD_WIDTH, SHARE_COLORS, type ShareCardProps } from './ShareCard';
export { SharePreview, type SharePreviewProps } from './SharePreview';
export { captureShareCard, copyShareCard, saveShareCard, dataUrlToBlob, type SaveResult } from './capture';
