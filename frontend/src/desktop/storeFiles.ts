/** The shell's key-value store file that keeps desktop preferences beside local storage. */
export const DESKTOP_STORE_FILE = 'norvale-desktop.dat';
/** Where earlier versions kept the session before the credential storage. */
export const LEGACY_AUTH_STORE_FILE = 'norvale-auth.dat';
