// The monitors area's public surface: the model shared by every monitor screen.
export * from '@/monitors/model';
