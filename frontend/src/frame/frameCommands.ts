import { paletteStore, registerCommand, workspaceLayoutStore, type Command } from '@/layout';
import { NAV_ITEMS } from './navItems';

/** A palette command per screen the frame offers, with its G sequence as the shortcut shown. */
function navigationCommands(navigate: (path: string) => void): Command[] {
  return [...NAV_ITEMS]
    .sort((a, b) => a.paletteRank - b.paletteRank)
    .map((item) => ({
      id: `nav.${item.id}`,
      labelKey: item.labelKey,
      shortcutLabel: item.gKey ? `G ${item.gKey.toUpperCase()}` : undefined,
      run: () => navigate(item.path),
    }));
}

/** The frame's own commands; answers the function that removes them all. */
export function registerFrameCommands(navigate: (path: string) => void): () => void {
  const commands: Command[] = [
    {
      id: 'palette.toggle',
      labelKey: 'workspace.cmd.palette',
      shortcutLabel: 'Ctrl+K',
      chord: { key: 'k', mod: true },
      run: () => paletteStore.getState().toggle(),
    },
    ...navigationCommands(navigate),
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
