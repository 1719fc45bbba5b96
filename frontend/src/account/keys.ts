/** The account screens' query keys, in one place. */
export const accountKeys = {
  profile: ['account', 'profile'] as const,
};
