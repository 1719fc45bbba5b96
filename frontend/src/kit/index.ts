export { cn } from './cn';
export { Button, buttonClasses, focusRing } from './Button';
export type { ButtonProps, ButtonVariant, ButtonSize } from './Button';
export { IconButton } from './IconButton';
export type { IconButtonProps } from './IconButton';
export { TextInput, TextArea } from './TextInput';
export type { TextInputProps, TextAreaProps } from './TextInput';
export { Field } from './Field';
export type { FieldProps } from './Field';
export { Select, placeList } from './Select';
export type { SelectProps, SelectOption, SelectChangeEvent } from './Select';
export { TagField } from './TagField';
export type { TagFieldProps } from './TagField';
export { SegmentedControl } from './SegmentedControl';
export type { SegmentedControlProps, SegmentOption } from './SegmentedControl';
export { Timeline, TimelineItem } from './Timeline';
export type { TimelineItemProps } from './Timeline';
export { Drawer } from './Drawer';
export type { DrawerProps } from './Drawer';
export { Switch } from './Switch';
export type { SwitchProps } from './Switch';
export { Avatar, avatarInitial } from './Avatar';
export type { AvatarProps, AvatarSize } from './Avatar';
export { ConfirmProvider, useConfirm } from './confirm';
export type { ConfirmOptions, ConfirmFn } from './confirm';
export { noticeStore, DEFAULT_NOTICE_DURATION } from './noticeStore';
export type { Notice, NoticeState, NoticeType } from './noticeStore';
export { TransientNotice } from './TransientNotice';
export { useScrollLock, useEscape, useModalFocus } from './overlay';
export { useMediaQuery } from './useMediaQuery';
export {
  lazyScreen,
  ScreenLoadFailure,
  SCREEN_LOADING_DELAY_MS,
  SCREEN_LOADING_MIN_MS,
} from './lazyScreen';
export type { LazyScreen, LazyScreenOptions, ScreenPlacement } from './lazyScreen';
