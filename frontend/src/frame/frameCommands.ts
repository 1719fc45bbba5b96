import { registerCommand, type Command } from './commandRegistry';
import { paletteStore } from './paletteStore';
import { workspaceLayoutStore } from './workspaceLayoutStore';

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
      run: go('/app/home'),
    },
    {
      id: 'nav.monitors',
      labelKey: 'nav.monitors',
      shortcutLabel: 'G M',
      run: go('/app/monitors'),
    },
    {
      id: 'nav.notifications',
      labelKey: 'nav.notifications',
      shortcutLabel: 'G N',
      run: go('/app/notifications'),
    },
    {
      id: 'nav.community',
      labelKey: 'nav.community',
      run: go('/app/community'),
    },
    { id: 'nav.me', labelKey: 'nav.profile', run: go('/app/me') },
    {
      id: 'nav.manage',
      labelKey: 'nav.manage',
      run: go('/app/monitors/manage'),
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
