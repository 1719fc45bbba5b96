// @vitest-environment node
import { buildSettings, publicSiteLabel } from './buildSettings';

describe('build settings', () => {
  // A bundle built without settings is what ships: its legal summary and share
  // cards must name the product's site, never the local reference service.
  it('names the released public site when the build sets none', () => {
    expect(import.meta.env.VITE_PUBLIC_SITE_ORIGIN ?? '').toBe('');
    expect(buildSettings.publicSiteOrigin).toBe('https://norvale.app');
    expect(publicSiteLabel()).toBe('norvale.app');
  });
});
