interface ImportMetaEnv {
  readonly VITE_API_BASE_URL?: string;
  readonly VITE_DESKTOP_API_BASE_URL?: string;
  readonly VITE_PUBLIC_SITE_ORIGIN?: string;
  readonly VITE_GOOGLE_CLIENT_ID?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
