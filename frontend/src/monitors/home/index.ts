export { HomeBriefPage } from './HomeBriefPage';
export { prefetchHomeData } from './prefetch';
