import { paletteStore, registerCommand, workspaceLayoutStore, type Command } from '@/layout';
import { paths } from '@/paths';

/** The frame's own commands; answers the function that removes them all. */
export function registerFrameCommands(navigate: (path: string) => void): () => void {
  const go = (path: string) => () => navigate(path);
  const commands: Command[] = [
    {
      id: 'palette.toggle',
      labelKey: 'workspace.cmd.palette',
      shortcutLabel: 'Ctrl+K',
      chord: { key: 'k', mod: true },
      run: () => paletteStore.getState().toggle(),
    },
    {
      id: 'nav.home',
      labelKey: 'nav.home',
      shortcutLabel: 'G H',
      run: go(paths.home),
    },
    {
      id: 'nav.monitors',
      labelKey: 'nav.monitors',
      shortcutLabel: 'G M',
      run: go(paths.monitors),
    },
    {
      id: 'nav.notifications',
      labelKey: 'nav.notifications',
      shortcutLabel: 'G N',
      run: go(paths.notifications),
    },
    {
      id: 'nav.community',
      labelKey: 'nav.community',
      run: go(paths.community),
    },
    { id: 'nav.me', labelKey: 'nav.profile', run: go(paths.me) },
    {
      id: 'nav.manage',
      labelKey: 'nav.manage',
      run: go(paths.manageMonitors),
    },
    {
      id: 'workspace.toggleNav',
      labelKey: 'workspace.collapseNav',
      shortcutLabel: 'Ctrl+B',
      chord: { key: 'b', mod: true },
      run: () => workspaceLayoutStore.getState().toggleNavCollapsed(),
    },
    {
      id: 'workspace.toggleInspector',
      labelKey: 'workspace.toggleInspector',
      shortcutLabel: 'Ctrl+\\',
      chord: { key: '\\', mod: true },
      run: () => workspaceLayoutStore.getState().toggleInspector(),
    },
  ];
  const removers = commands.map(registerCommand);
  return () => {
    for (const remove of removers) remove();
  };
}
