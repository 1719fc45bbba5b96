// The Watchdesk: the page that lists the user's monitors for removal, beside the official catalogue.
export { WatchdeskPage } from './WatchdeskPage';
export { watchdeskRows, rowChip, rowActivity } from './rows';
