// The shell side of the bridge, loaded as one piece inside the shell only, on
// the first call that needs it (each plug-in's page-side module comes on its
// own first use). One module per service of the shell's command table; the
// operations keep the bridge's names and reject when the shell does, and
// `desktopBridge` decides through `tryInvoke` what a rejection answers.
export * from './services/window';
export * from './services/notifications';
export * from './services/system';
export * from './services/store';
export * from './services/share';
export * from './services/updater';
