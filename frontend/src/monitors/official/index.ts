// Official monitors: the one-time onboarding picker, and the catalogue with its
// subscribe handler for the page that lists the user's monitors.
export { OfficialOnboardingPage } from './OfficialOnboardingPage';
export { OfficialCatalog, type OfficialCatalogProps, type OfficialCatalogVariant } from './OfficialCatalog';
export { useOfficialCatalog, type OfficialCatalogOptions, type OfficialCatalogState } from './useOfficialCatalog';
export { officialCatalogueQueryOptions, useOfficialCatalogue, type Catalogue } from './catalogue';
export { skipOnboarding, subscribeEach, type SubscribeOutcome } from './actions';
export { OFFICIAL_WINDOW_SIZE, officialWindow, canShuffle, initialSelection, toggleSelection } from './selection';
