// Share cards: what a card shows, the buttons and menu that start a share, and
// the preview that copies or saves the card as a PNG (loaded with the first share).
export {
  cleanShareParagraph,
  developmentShareModel,
  developmentShareTime,
  developmentSources,
  notificationShareModel,
  recentDevelopmentsShareModel,
  shareDateRange,
  weeklyBriefShareModel,
  type ShareCardModel,
  type ShareRow,
  type ShareSource,
  type ShareableNotification,
} from './model';
export { useSharePreview, type SharePreviewHandle } from './useSharePreview';
export type { ShareMenuProps } from './ShareMenu';
export { placeShareMenu, type MenuPlacement } from './placement';
export type { DevelopmentShareButtonProps, NotificationShareButtonProps } from './ShareButtons';
export { ShareMenu, DevelopmentShareButton, NotificationShareButton } from './lazyPieces';
export { loadShareCard } from './lazyCard';
