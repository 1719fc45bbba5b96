import { Check, ChevronDown } from 'lucide-react';
import {
  useCallback,
  useEffect,
  useId,
  useLayoutEffect,
  useRef,
  useState,
  type CSSProperties,
  type KeyboardEvent,
} from 'react';
import { focusRing } from './Button';
import { cn } from './cn';

export interface SelectOption {
  value: string;
  label: string;
  disabled?: boolean;
}

/** Shaped like a native change event, so the list can stand in for a `<select>`. */
export interface SelectChangeEvent {
  target: { value: string; name?: string };
  currentTarget: { value: string; name?: string };
}

export interface SelectProps {
  options: SelectOption[];
  /** The chosen value when the screen holds it; leave out to let the list hold it. */
  value?: string;
  defaultValue?: string;
  onChange?: (event: SelectChangeEvent) => void;
  disabled?: boolean;
  id?: string;
  /** With a name, a hidden form input carries the value. */
  name?: string;
  'aria-label'?: string;
  'aria-labelledby'?: string;
  'aria-describedby'?: string;
  className?: string;
}

const GAP = 4;
const MIN_WIDTH = 160;
const MAX_HEIGHT = 240;
const MIN_SPACE_BELOW = 160;

export interface ListPlacement {
  side: 'below' | 'above';
  left: number;
  width: number;
  maxHeight: number;
  /** Distance from the window's top (below) or bottom (above) edge. */
  offset: number;
}

/**
 * Where the open list goes for a button at `rect` in a window `viewportHeight`
 * high: below, unless the space there is under 160 px and the space above is
 * larger; never higher than 240 px or than the space on its side.
 */
export function placeList(
  rect: { left: number; top: number; bottom: number; width: number },
  viewportHeight: number,
): ListPlacement {
  const below = viewportHeight - rect.bottom - GAP;
  const above = rect.top - GAP;
  const side = below < MIN_SPACE_BELOW && above > below ? 'above' : 'below';
  const space = Math.max(0, side === 'below' ? below : above);
  return {
    side,
    left: rect.left,
    width: Math.max(rect.width, MIN_WIDTH),
    maxHeight: Math.min(MAX_HEIGHT, space),
    offset: side === 'below' ? rect.bottom + GAP : viewportHeight - rect.top + GAP,
  };
}

/**
 * The box that a `position: fixed` element inside `element` is placed in: the
 * window, unless an ancestor with a transform (also `translate`, `scale`,
 * `rotate`), filter, perspective or containment takes that role. Answers its offsets against the window.
 */
function fixedFrame(element: HTMLElement): { left: number; top: number; bottom: number } {
  const viewport = { left: 0, top: 0, bottom: window.innerHeight };
  for (let node = element.parentElement; node && node !== document.documentElement; node = node.parentElement) {
    const style = getComputedStyle(node);
    const contain = style.contain ?? '';
    const makesFrame =
      [style.transform, style.translate, style.scale, style.rotate].some((value) => value && value !== 'none') ||
      /transform|translate|scale|rotate|filter|perspective/.test(style.willChange ?? '') ||
      (style.filter && style.filter !== 'none') ||
      (style.backdropFilter && style.backdropFilter !== 'none') ||
      (style.perspective && style.perspective !== 'none') ||
      /paint|layout|strict|content/.test(contain);
    if (makesFrame) {
      const rect = node.getBoundingClientRect();
      const top = rect.top + node.clientTop;
      return { left: rect.left + node.clientLeft, top, bottom: top + node.clientHeight };
    }
  }
  return viewport;
}

function firstEnabled(options: SelectOption[]): number {
  return options.findIndex((option) => !option.disabled);
}

/** The next enabled option from `from` in `step` direction, wrapping at both ends; -1 when none. */
function stepEnabled(options: SelectOption[], from: number, step: 1 | -1): number {
  const count = options.length;
  for (let i = 1; i <= count; i += 1) {
    const index = (((from + step * i) % count) + count) % count;
    if (!options[index]!.disabled) return index;
  }
  return -1;
}

export function Select({
  options,
  value,
  defaultValue,
  onChange,
  disabled = false,
  id,
  name,
  className,
  ...aria
}: SelectProps) {
  const [innerValue, setInnerValue] = useState(defaultValue ?? options[0]?.value ?? '');
  const current = value ?? innerValue;
  const [open, setOpen] = useState(false);
  const [highlight, setHighlight] = useState(-1);
  const [placement, setPlacement] = useState<(ListPlacement & { frame: ReturnType<typeof fixedFrame> }) | null>(null);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const listRef = useRef<HTMLUListElement>(null);
  const generatedId = useId();
  const buttonId = id ?? `${generatedId}-button`;
  const listId = `${generatedId}-list`;
  const optionId = (index: number) => `${generatedId}-option-${index}`;

  const currentIndex = options.findIndex((option) => option.value === current);
  const shownLabel = currentIndex >= 0 ? options[currentIndex]!.label : (options[0]?.label ?? current);

  const place = useCallback(() => {
    const button = buttonRef.current;
    if (button) {
      setPlacement({ ...placeList(button.getBoundingClientRect(), window.innerHeight), frame: fixedFrame(button) });
    }
  }, []);

  // The list scrolls to the highlighted row when the keys move it, never when
  // the pointer does: scrolling under the pointer would move the row away
  // between the press and the release, and the click would choose nothing.
  const revealHighlight = useRef(true);

  const openList = () => {
    if (disabled) return;
    revealHighlight.current = true;
    const index = currentIndex >= 0 && !options[currentIndex]!.disabled ? currentIndex : firstEnabled(options);
    setHighlight(index);
    place();
    setOpen(true);
  };

  const choose = (index: number) => {
    const option = options[index];
    if (!option || option.disabled) return;
    if (value === undefined) setInnerValue(option.value);
    onChange?.({ target: { value: option.value, name }, currentTarget: { value: option.value, name } });
    setOpen(false);
  };

  useLayoutEffect(() => {
    if (!open) return;
    place();
    window.addEventListener('resize', place);
    window.addEventListener('scroll', place, true);
    const onPress = (event: MouseEvent | TouchEvent) => {
      const target = event.target as Node;
      if (buttonRef.current?.contains(target) || listRef.current?.contains(target)) return;
      setOpen(false);
    };
    document.addEventListener('mousedown', onPress, true);
    document.addEventListener('touchstart', onPress, true);
    return () => {
      window.removeEventListener('resize', place);
      window.removeEventListener('scroll', place, true);
      document.removeEventListener('mousedown', onPress, true);
      document.removeEventListener('touchstart', onPress, true);
    };
  }, [open, place]);

  useEffect(() => {
    const list = listRef.current;
    if (!open || highlight < 0 || !list || !revealHighlight.current) return;
    const row = list.children[highlight] as HTMLElement | undefined;
    if (!row) return;
    // Scroll the list alone: scrollIntoView would also scroll every clipping
    // box around the button, and the page, away from where the list was placed.
    if (row.offsetTop < list.scrollTop) list.scrollTop = row.offsetTop;
    else if (row.offsetTop + row.offsetHeight > list.scrollTop + list.clientHeight) {
      list.scrollTop = row.offsetTop + row.offsetHeight - list.clientHeight;
    }
  }, [open, highlight, placement]);

  const onKeyDown = (event: KeyboardEvent<HTMLButtonElement>) => {
    if (!open) {
      if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
        event.preventDefault();
        openList();
      }
      return;
    }
    switch (event.key) {
      case 'Escape':
        // The list closes alone; a drawer or dialog around it stays open.
        event.preventDefault();
        event.stopPropagation();
        setOpen(false);
        break;
      case 'ArrowDown':
      case 'ArrowUp': {
        event.preventDefault();
        revealHighlight.current = true;
        const step = event.key === 'ArrowDown' ? 1 : -1;
        const from = highlight >= 0 ? highlight : step === 1 ? -1 : options.length;
        setHighlight(stepEnabled(options, from, step));
        break;
      }
      case 'Enter':
      case ' ':
        event.preventDefault();
        if (highlight >= 0) choose(highlight);
        else setOpen(false);
        break;
      case 'Tab':
        setOpen(false);
        break;
    }
  };

  const listStyle: CSSProperties | undefined = placement
    ? {
        position: 'fixed',
        // Window coordinates, moved into the frame that fixed positioning really uses.
        left: placement.left - placement.frame.left,
        width: placement.width,
        maxHeight: placement.maxHeight,
        ...(placement.side === 'below'
          ? { top: placement.offset - placement.frame.top }
          : { bottom: placement.offset - (window.innerHeight - placement.frame.bottom) }),
      }
    : undefined;

  return (
    <>
      <button
        ref={buttonRef}
        id={buttonId}
        type="button"
        role="combobox"
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={open ? listId : undefined}
        aria-activedescendant={open && highlight >= 0 ? optionId(highlight) : undefined}
        disabled={disabled}
        onClick={() => (open ? setOpen(false) : openList())}
        onKeyDown={onKeyDown}
        className={cn(
          'flex h-10 w-full items-center justify-between gap-2 rounded-md border border-vale-border/35 bg-vale-surface px-3 text-left text-sm text-vale-text transition-colors hover:border-vale-border/50 disabled:cursor-not-allowed disabled:opacity-55',
          open && 'border-vale-accent/60 ring-1 ring-vale-accent/30',
          focusRing,
          className,
        )}
        {...aria}
      >
        <span className="truncate">{shownLabel}</span>
        <ChevronDown
          aria-hidden="true"
          size={16}
          className={cn('shrink-0 text-vale-muted transition-transform duration-200', open && 'rotate-180')}
        />
      </button>
      {name !== undefined ? <input type="hidden" name={name} value={current} /> : null}
      {/*
        The open list stays beside its button in the document (so it belongs to
        the same landmark for assistive technology) but is fixed to the window,
        so no scrolling box of the screen cuts it off.
      */}
      {open && placement ? (
        <ul
          ref={listRef}
          id={listId}
          role="listbox"
          aria-labelledby={buttonId}
          tabIndex={-1}
          data-placement={placement.side}
          style={listStyle}
          className="terminal-panel z-[80] overflow-y-auto py-1 text-sm shadow-lg"
          // Presses in the list must not take focus from the button that handles the keys.
          onMouseDown={(event) => event.preventDefault()}
        >
          {options.map((option, index) => (
            <li
              key={`${option.value}-${index}`}
              id={optionId(index)}
              role="option"
              aria-selected={option.value === current}
              aria-disabled={option.disabled || undefined}
              onMouseEnter={() => {
                if (option.disabled) return;
                revealHighlight.current = false;
                setHighlight(index);
              }}
              onClick={() => choose(index)}
              className={cn(
                'flex cursor-pointer items-center justify-between gap-2 px-3 py-2 text-vale-text',
                index === highlight && 'bg-vale-surface-high/45',
                option.disabled && 'cursor-not-allowed opacity-40',
              )}
            >
              <span className="truncate">{option.label}</span>
              {option.value === current ? (
                <Check aria-hidden="true" size={14} className="shrink-0 text-vale-accent" />
              ) : null}
            </li>
          ))}
        </ul>
      ) : null}
    </>
  );
}
