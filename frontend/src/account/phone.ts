const MAINLAND_MOBILE = /^1[3-9]\d{9}$/;

/**
 * Mainland numbers only: digits, without a leading 0086 or 86 country code,
 * at most 11 of them. Applied on every keystroke, so a pasted "+86 138-0013-8000"
 * becomes "13800138000".
 */
export function normalizePhone(input: string): string {
  let digits = input.replace(/\D/g, '');
  if (digits.startsWith('0086')) digits = digits.slice(4);
  else if (digits.startsWith('86')) digits = digits.slice(2);
  return digits.slice(0, 11);
}

export function isValidPhone(normalized: string): boolean {
  return MAINLAND_MOBILE.test(normalized);
}

/** A verification code as typed: digits only, at most six. */
export function normalizeCode(input: string): string {
  return input.replace(/\D/g, '').slice(0, 6);
}
