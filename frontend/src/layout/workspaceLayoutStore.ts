import { createStore, type StoreApi } from 'zustand/vanilla';
import { useStore } from 'zustand';
import { desktopStoreFile, hasCapability } from '@/desktop';

export const LAYOUT_STORAGE_KEY = 'norvale.workspace.layout.v2';

export const LIST_WIDTH = { default: 320, min: 280, max: 520 } as const;
export const INSPECTOR_WIDTH = { default: 360, min: 280, max: 480 } as const;

export interface WorkspaceLayout {
  navCollapsed: boolean;
  listWidth: number;
  inspectorWidth: number;
  inspectorOpen: boolean;
  lastMonitorId: string | null;
  lastNotificationId: string | null;
  restoreOnLaunch: boolean;
}

export interface WorkspaceLayoutState extends WorkspaceLayout {
  hydrated: boolean;
  setNavCollapsed(collapsed: boolean): void;
  toggleNavCollapsed(): void;
  setListWidth(width: number): void;
  /** Shows a width while the splitter is dragged, without storing it. */
  previewListWidth(width: number): void;
  /** Stores the layout as it stands (when a drag ends). */
  persistLayout(): void;
  setInspectorWidth(width: number): void;
  setInspectorOpen(open: boolean): void;
  toggleInspector(): void;
  rememberMonitorId(id: string | null): void;
  rememberNotificationId(id: string | null): void;
  setRestoreOnLaunch(restore: boolean): void;
  hydrate(): Promise<void>;
}

export const DEFAULT_LAYOUT: WorkspaceLayout = {
  navCollapsed: false,
  listWidth: LIST_WIDTH.default,
  inspectorWidth: INSPECTOR_WIDTH.default,
  inspectorOpen: true,
  lastMonitorId: null,
  lastNotificationId: null,
  restoreOnLaunch: true,
};

function clampWidth(value: unknown, limits: { default: number; min: number; max: number }): number {
  const n = typeof value === 'number' && Number.isFinite(value) ? Math.round(value) : limits.default;
  return Math.min(limits.max, Math.max(limits.min, n));
}

/** The layout from any stored object: unknown or broken fields take their defaults, widths are clamped. */
export function layoutFrom(value: unknown): WorkspaceLayout {
  const source = value && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
  return {
    navCollapsed: Boolean(source.navCollapsed),
    listWidth: clampWidth(source.listWidth, LIST_WIDTH),
    inspectorWidth: clampWidth(source.inspectorWidth, INSPECTOR_WIDTH),
    inspectorOpen: source.inspectorOpen !== false,
    lastMonitorId: typeof source.lastMonitorId === 'string' ? source.lastMonitorId : null,
    lastNotificationId: typeof source.lastNotificationId === 'string' ? source.lastNotificationId : null,
    restoreOnLaunch: source.restoreOnLaunch !== false,
  };
}

/** The stored text of local storage; missing or unparsable text gives the defaults. */
export function readLayoutText(text: string | null): WorkspaceLayout {
  if (text === null) return { ...DEFAULT_LAYOUT };
  try {
    return layoutFrom(JSON.parse(text));
  } catch {
    return { ...DEFAULT_LAYOUT };
  }
}

/** The shell's key-value store file, where the layout lives beside local storage on desktop platforms. */
export interface LayoutShellFile {
  read(key: string): Promise<unknown>;
  write(key: string, value: WorkspaceLayout): Promise<void>;
}

export interface LayoutStoreDeps {
  storage: () => Storage | null;
  /** Null where the platform lacks `workspacePersistence`. */
  shellFile: () => LayoutShellFile | null;
}

function pick(state: WorkspaceLayoutState): WorkspaceLayout {
  const { navCollapsed, listWidth, inspectorWidth, inspectorOpen, lastMonitorId, lastNotificationId, restoreOnLaunch } =
    state;
  return {
    navCollapsed,
    listWidth,
    inspectorWidth,
    inspectorOpen,
    lastMonitorId,
    lastNotificationId,
    restoreOnLaunch,
  };
}

export function createWorkspaceLayoutStore(deps: LayoutStoreDeps): StoreApi<WorkspaceLayoutState> {
  const readLocal = (): WorkspaceLayout => {
    try {
      return readLayoutText(deps.storage()?.getItem(LAYOUT_STORAGE_KEY) ?? null);
    } catch {
      return { ...DEFAULT_LAYOUT };
    }
  };

  const writeLocal = (layout: WorkspaceLayout) => {
    try {
      deps.storage()?.setItem(LAYOUT_STORAGE_KEY, JSON.stringify(layout));
    } catch {
      // storage failures leave the in-memory layout in force
    }
  };

  const persist = (layout: WorkspaceLayout) => {
    writeLocal(layout);
    const file = deps.shellFile();
    if (file) void file.write(LAYOUT_STORAGE_KEY, layout).catch(() => {});
  };

  return createStore<WorkspaceLayoutState>()((set, get) => {
    const update = (patch: Partial<WorkspaceLayout>) => {
      set(patch);
      persist(pick(get()));
    };
    return {
      ...readLocal(),
      hydrated: false,
      setNavCollapsed: (collapsed) => update({ navCollapsed: collapsed }),
      toggleNavCollapsed: () => update({ navCollapsed: !get().navCollapsed }),
      setListWidth: (width) => update({ listWidth: clampWidth(width, LIST_WIDTH) }),
      // A drag moves the width on every pointer move; the store files are
      // written once, when it ends.
      previewListWidth: (width) => set({ listWidth: clampWidth(width, LIST_WIDTH) }),
      persistLayout: () => persist(pick(get())),
      setInspectorWidth: (width) => update({ inspectorWidth: clampWidth(width, INSPECTOR_WIDTH) }),
      setInspectorOpen: (open) => update({ inspectorOpen: open }),
      toggleInspector: () => update({ inspectorOpen: !get().inspectorOpen }),
      rememberMonitorId: (id) => update({ lastMonitorId: id }),
      rememberNotificationId: (id) => update({ lastNotificationId: id }),
      setRestoreOnLaunch: (restore) => update({ restoreOnLaunch: restore }),
      async hydrate() {
        // Once per frame mount: readers that wait for the shell copy wait again.
        set({ hydrated: false });
        const file = deps.shellFile();
        let stored: unknown;
        try {
          stored = file ? await file.read(LAYOUT_STORAGE_KEY) : undefined;
        } catch {
          stored = undefined;
        }
        if (stored && typeof stored === 'object' && !Array.isArray(stored)) {
          const layout = layoutFrom({
            ...DEFAULT_LAYOUT,
            ...(stored as Record<string, unknown>),
          });
          writeLocal(layout);
          set({ ...layout, hydrated: true });
        } else {
          set({ hydrated: true });
        }
      },
    };
  });
}

function browserStorage(): Storage | null {
  try {
    return typeof window === 'undefined' ? null : window.localStorage;
  } catch {
    return null;
  }
}

export const workspaceLayoutStore = createWorkspaceLayoutStore({
  storage: browserStorage,
  shellFile: () => (hasCapability('workspacePersistence') ? desktopStoreFile() : null),
});

export function useWorkspaceLayout<T>(selector: (state: WorkspaceLayoutState) => T): T {
  return useStore(workspaceLayoutStore, selector);
}
