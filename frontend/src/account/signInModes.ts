import type { TranslationKey } from '@/i18n';

export type SignInMode = 'password' | 'otp' | 'phone';

export interface ModeLink {
  mode: SignInMode;
  labelKey: TranslationKey;
}

const OTHER_DEVICE_LINKS: readonly ModeLink[] = [
  { mode: 'password', labelKey: 'auth.passwordMode' },
  { mode: 'otp', labelKey: 'auth.otpMode' },
  { mode: 'phone', labelKey: 'auth.usePhone' },
];

export function initialSignInMode(mainland: boolean): SignInMode {
  return mainland ? 'phone' : 'password';
}

/** The entries of the mode navigation that come before the register link. */
export function modeNavigation(mainland: boolean, current: SignInMode): ModeLink[] {
  if (!mainland) return OTHER_DEVICE_LINKS.filter((link) => link.mode !== current);
  switch (current) {
    case 'phone':
      return [{ mode: 'password', labelKey: 'auth.useEmail' }];
    case 'password':
      return [
        { mode: 'phone', labelKey: 'auth.usePhone' },
        { mode: 'otp', labelKey: 'auth.otpMode' },
      ];
    case 'otp':
      return [
        { mode: 'phone', labelKey: 'auth.usePhone' },
        { mode: 'password', labelKey: 'auth.passwordMode' },
      ];
  }
}
