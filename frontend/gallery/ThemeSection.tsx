import type { ReactNode } from 'react';

const TOKENS = [
  'bg',
  'sidebar',
  'content',
  'surface',
  'surface-high',
  'surface-highest',
  'border',
  'text',
  'muted',
  'accent',
  'on-accent',
  'danger',
  'warn',
  'green-tint',
  'green-text',
  'live',
  'grid',
  'gold',
] as const;

const TEXTURES = ['tex-wood', 'tex-linen', 'tex-paper', 'tex-leather', 'tex-leather-dark', 'tex-spine', 'tex-shelf'];

export function Section({ id, title, children }: { id: string; title: string; children: ReactNode }) {
  return (
    <section aria-labelledby={`${id}-title`} className="terminal-panel p-5" data-section={id}>
      <h2 id={`${id}-title`} className="mb-4 font-serif text-lg font-semibold text-vale-text">
        {title}
      </h2>
      {children}
    </section>
  );
}

export function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex flex-wrap items-center gap-3 py-2">
      <span className="w-28 shrink-0 text-xs text-vale-muted">{label}</span>
      {children}
    </div>
  );
}

export function ThemeSection() {
  return (
    <>
      <Section id="tokens" title="Colour tokens">
        <ul className="grid grid-cols-3 gap-2 sm:grid-cols-6">
          {TOKENS.map((token) => (
            <li key={token} className="flex items-center gap-2 text-xs">
              <span
                className="inline-block size-6 rounded border border-vale-border/30"
                style={{ backgroundColor: `rgb(var(--vale-${token}))` }}
              />
              <code className="font-mono">{token}</code>
            </li>
          ))}
        </ul>
      </Section>
      <Section id="textures" title="Textures and type">
        <ul className="grid grid-cols-2 gap-3 sm:grid-cols-4">
          {TEXTURES.map((name) => (
            <li
              key={name}
              className={`${name} flex h-20 items-end rounded-md border border-vale-border/25 p-2`}
              data-texture={name}
            >
              <code className="rounded bg-vale-surface/85 px-1.5 py-0.5 font-mono text-xs text-vale-text">{name}</code>
            </li>
          ))}
          <li className="tex-wood flex h-20 items-center justify-center gap-3 rounded-md">
            <img src="/mark.svg" alt="" width={28} height={28} />
            <span className="brand-lockup text-lg font-semibold text-[#f3ead4]">Norvale 溯衡</span>
          </li>
        </ul>
        <div className="mt-4 grid gap-1">
          <p className="font-serif text-2xl font-semibold">
            Most of it has nothing to do with you · 绝大多数，与你无关
          </p>
          <p className="font-sans text-sm">Sans for controls and body text — 正文与控件使用无衬线字体。</p>
          <p className="font-mono text-xs">Ctrl+K · G H · 0123456789</p>
          <div className="mt-2 flex items-center gap-3">
            <img src="/mark.svg" alt="Norvale mark" width={40} height={40} />
            <img src="/mark-on-wood.svg" alt="Norvale mark on wood" width={36} height={36} />
            <img src="/favicon.png" alt="Favicon" width={32} height={32} />
          </div>
        </div>
      </Section>
    </>
  );
}
