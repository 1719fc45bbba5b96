import { useEffect, useId, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import { Search } from 'lucide-react';
import { cn } from '@/kit';
import { useTranslation } from '@/i18n';
import { filterPaletteCommands, paletteStore, useCommands, usePalette, type Command } from '@/layout';

function PalettePanel() {
  const { t } = useTranslation();
  const query = usePalette((state) => state.query);
  const commands = useCommands();
  const rows = useMemo(() => filterPaletteCommands(commands, query, t), [commands, query, t]);
  const [highlight, setHighlight] = useState(0);
  const inputRef = useRef<HTMLInputElement>(null);
  const listId = useId();
  const titleId = useId();

  useEffect(() => {
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    inputRef.current?.focus();
    return () => {
      if (previous?.isConnected) previous.focus();
    };
  }, []);

  const choose = (command: Command) => {
    paletteStore.getState().closePalette();
    command.run();
  };

  const current = Math.min(highlight, Math.max(0, rows.length - 1));

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'ArrowDown') {
      event.preventDefault();
      setHighlight(Math.min(current + 1, rows.length - 1));
    } else if (event.key === 'ArrowUp') {
      event.preventDefault();
      setHighlight(Math.max(current - 1, 0));
    } else if (event.key === 'Enter') {
      event.preventDefault();
      const command = rows[current];
      if (command) choose(command);
    } else if (event.key === 'Tab') {
      // The search field is the panel's only stop; focus must not wander to the page behind.
      event.preventDefault();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      paletteStore.getState().closePalette();
    }
  };

  const optionId = (index: number) => `${listId}-${index}`;

  return createPortal(
    <div className="fixed inset-0 z-50">
      <div
        aria-hidden="true"
        className="absolute inset-0 bg-black/55"
        onMouseDown={() => paletteStore.getState().closePalette()}
      />
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        className="terminal-panel relative mx-auto mt-[12vh] w-[calc(100%-2rem)] max-w-[32rem] overflow-hidden"
      >
        <h2 id={titleId} className="sr-only">
          {t('workspace.cmd.palette')}
        </h2>
        <div className="flex items-center gap-2 border-b border-vale-border/20 px-3">
          <Search size={16} aria-hidden="true" className="text-vale-muted" />
          <input
            ref={inputRef}
            role="combobox"
            aria-expanded="true"
            aria-controls={listId}
            aria-autocomplete="list"
            aria-activedescendant={rows.length > 0 ? optionId(current) : undefined}
            aria-label={t('workspace.cmd.palette')}
            value={query}
            onChange={(event) => {
              paletteStore.getState().setQuery(event.target.value);
              setHighlight(0);
            }}
            onKeyDown={onKeyDown}
            placeholder={t('workspace.cmd.placeholder')}
            className="h-11 min-w-0 flex-1 bg-transparent text-sm text-vale-text outline-none placeholder:text-vale-muted"
          />
          <kbd className="rounded border border-vale-border/30 px-1.5 font-mono text-[10px] text-vale-muted">Esc</kbd>
        </div>
        {rows.length === 0 ? (
          <p className="px-4 py-6 text-center text-sm text-vale-muted">{t('workspace.cmd.empty')}</p>
        ) : (
          <ul
            id={listId}
            role="listbox"
            aria-label={t('workspace.cmd.palette')}
            className="max-h-80 overflow-y-auto py-1"
          >
            {rows.map((command, index) => (
              <li
                key={command.id}
                id={optionId(index)}
                role="option"
                aria-selected={index === current}
                onMouseEnter={() => setHighlight(index)}
                onMouseDown={(event) => event.preventDefault()}
                onClick={() => choose(command)}
                className={cn(
                  'flex cursor-pointer items-center justify-between gap-3 px-4 py-2 text-sm text-vale-text',
                  index === current && 'bg-vale-surface-high/45',
                )}
              >
                <span className="truncate">{t(command.labelKey)}</span>
                {command.shortcutLabel ? (
                  <span className="shrink-0 font-mono text-xs text-vale-muted">{command.shortcutLabel}</span>
                ) : null}
              </li>
            ))}
          </ul>
        )}
      </div>
    </div>,
    document.body,
  );
}

/** Mounted by the wide frame; drawn while the palette store is open. Each opening starts afresh. */
export function CommandPalette() {
  const open = usePalette((state) => state.open);
  return open ? <PalettePanel /> : null;
}
