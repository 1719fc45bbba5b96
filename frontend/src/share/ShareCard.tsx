// The card in its fixed paper style. Colours and sizes are literal rather than
// theme tokens: the picture must look the same whichever theme the app shows,
// and inline styles are what the rasteriser copies most faithfully.
import { useState, type CSSProperties, type Ref } from 'react';
import { useTranslation } from '@/i18n';
import type { ShareCardModel, ShareRow, ShareSource } from './model';

export const SHARE_COLORS = {
  paper: '#f3ead8',
  wood: '#3a2416',
  cream: '#f1e7cf',
  ink: '#2b1810',
  card: '#f7f0e2',
  muted: 'rgba(43,24,16,0.62)',
} as const;

export const NARROW_CARD_WIDTH = 360;
export const WIDE_CARD_WIDTH = 520;
const SERIF = '"Noto Serif SC", serif';
const SANS = '"Noto Sans SC", sans-serif';
const SOURCES_AVATARS = 3;
const ROW_AVATARS = 2;

/** First code point of the trimmed name, a Latin letter upper-cased, or "?". */
export function avatarGlyph(name: string): string {
  const first = Array.from(name.trim())[0];
  if (first === undefined) return '?';
  return /^[a-z]$/.test(first) ? first.toUpperCase() : first;
}

function Avatar({
  source,
  size,
  glyphOnly,
  style,
}: {
  source: ShareSource;
  size: number;
  glyphOnly: boolean;
  style?: CSSProperties;
}) {
  const [failed, setFailed] = useState<string | null>(null);
  const circle: CSSProperties = {
    width: size,
    height: size,
    borderRadius: '50%',
    border: `1.5px solid ${SHARE_COLORS.paper}`,
    boxSizing: 'border-box',
    flexShrink: 0,
    overflow: 'hidden',
    display: 'inline-flex',
    alignItems: 'center',
    justifyContent: 'center',
    ...style,
  };
  const url = source.avatarUrl;
  if (url && url !== failed && !glyphOnly) {
    return (
      <span style={{ ...circle, backgroundColor: SHARE_COLORS.card }} data-avatar="image">
        <img
          src={url}
          alt=""
          onError={() => setFailed(url)}
          style={{ width: '100%', height: '100%', objectFit: 'cover' }}
        />
      </span>
    );
  }
  return (
    <span
      data-avatar="glyph"
      style={{
        ...circle,
        backgroundColor: SHARE_COLORS.wood,
        color: SHARE_COLORS.cream,
        fontFamily: SANS,
        fontWeight: 700,
        fontSize: size * 0.36,
        lineHeight: 1,
      }}
    >
      {avatarGlyph(source.displayName)}
    </span>
  );
}

function AvatarStack({
  sources,
  total,
  size,
  cap,
  glyphOnly,
}: {
  sources: readonly ShareSource[];
  total: number;
  size: number;
  cap: number;
  glyphOnly: boolean;
}) {
  const shown = sources.slice(0, cap);
  const overlap = Math.round(0.28 * size);
  const more = total - shown.length;
  return (
    <span style={{ display: 'inline-flex', alignItems: 'center' }} data-avatar-stack>
      {shown.map((source, index) => (
        <Avatar
          key={index}
          source={source}
          size={size}
          glyphOnly={glyphOnly}
          style={index > 0 ? { marginLeft: -overlap } : undefined}
        />
      ))}
      {more > 0 ? (
        <span
          data-avatar="more"
          style={{
            width: size,
            height: size,
            marginLeft: shown.length > 0 ? -overlap : 0,
            borderRadius: '50%',
            boxSizing: 'border-box',
            border: '1.5px solid rgba(58,36,22,0.2)',
            backgroundColor: SHARE_COLORS.card,
            color: SHARE_COLORS.wood,
            fontFamily: SANS,
            fontSize: size * 0.32,
            fontWeight: 600,
            display: 'inline-flex',
            alignItems: 'center',
            justifyContent: 'center',
            lineHeight: 1,
          }}
        >
          +{more}
        </span>
      ) : null}
    </span>
  );
}

const sectionLabel: CSSProperties = {
  fontFamily: SANS,
  fontSize: 10,
  fontWeight: 600,
  textTransform: 'uppercase',
  letterSpacing: '0.08em',
  color: 'rgba(43,24,16,0.42)',
  marginBottom: 8,
};

const box: CSSProperties = {
  backgroundColor: SHARE_COLORS.card,
  borderLeft: '2px solid rgba(58,36,22,0.28)',
  padding: '12px 14px',
};

function Section({ label, children }: { label: string; children: React.ReactNode }) {
  return (
    <section style={{ marginTop: 18 }}>
      <div style={sectionLabel}>{label}</div>
      {children}
    </section>
  );
}

function splitTime(time: string): [string, string] {
  const at = time.search(/\s/);
  return at < 0 ? [time, ''] : [time.slice(0, at), time.slice(at + 1).trim()];
}

function WideRow({ row, first, glyphOnly }: { row: ShareRow; first: boolean; glyphOnly: boolean }) {
  const [date, clock] = splitTime(row.time);
  const lead = row.sources[0];
  return (
    <div
      data-share-row
      style={{
        display: 'grid',
        gridTemplateColumns: '72px 28px 1fr',
        columnGap: 12,
        padding: first ? '4px 0 12px' : '12px 0',
        borderTop: first ? undefined : '1px solid rgba(58,36,22,0.1)',
      }}
    >
      <div
        style={{
          fontFamily: SANS,
          fontSize: 11,
          fontWeight: 500,
          color: SHARE_COLORS.wood,
          fontVariantNumeric: 'tabular-nums',
        }}
      >
        <div>{date}</div>
        <div>{clock}</div>
      </div>
      <div>
        <Avatar
          source={lead ?? { displayName: row.sourceName, avatarUrl: null }}
          size={28}
          glyphOnly={glyphOnly || !lead}
        />
      </div>
      <div style={{ minWidth: 0 }}>
        <div style={{ fontFamily: SERIF, fontSize: 14.5, lineHeight: '20px', fontWeight: 600 }}>{row.headline}</div>
        <div style={{ fontFamily: SANS, fontSize: 11.5, color: SHARE_COLORS.muted, marginTop: 4 }}>
          {row.sourceName}
        </div>
        {row.sources.length > 1 ? (
          <div style={{ marginTop: 6 }}>
            <AvatarStack
              sources={row.sources}
              total={row.sources.length}
              size={18}
              cap={ROW_AVATARS}
              glyphOnly={glyphOnly}
            />
          </div>
        ) : null}
      </div>
    </div>
  );
}

function NarrowRow({ row, first, glyphOnly }: { row: ShareRow; first: boolean; glyphOnly: boolean }) {
  const lead = row.sources[0];
  return (
    <div data-share-row style={{ backgroundColor: SHARE_COLORS.card, padding: '11px 12px', marginTop: first ? 0 : 8 }}>
      <div style={{ display: 'flex', alignItems: 'center', gap: 8 }}>
        <Avatar
          source={lead ?? { displayName: row.sourceName, avatarUrl: null }}
          size={26}
          glyphOnly={glyphOnly || !lead}
        />
        <span style={{ fontFamily: SANS, fontSize: 11, color: SHARE_COLORS.wood }}>{row.time}</span>
      </div>
      <div style={{ fontFamily: SERIF, fontSize: 14, lineHeight: '20px', fontWeight: 600, marginTop: 6 }}>
        {row.headline}
      </div>
      <div style={{ fontFamily: SANS, fontSize: 11, color: SHARE_COLORS.muted, marginTop: 4 }}>{row.sourceName}</div>
      {row.sources.length > 1 ? (
        <div style={{ marginTop: 6 }}>
          <AvatarStack
            sources={row.sources}
            total={row.sources.length}
            size={20}
            cap={ROW_AVATARS}
            glyphOnly={glyphOnly}
          />
        </div>
      ) : null}
    </div>
  );
}

export interface ShareCardProps {
  model: ShareCardModel;
  width?: number;
  glyphOnly?: boolean;
  ref?: Ref<HTMLElement>;
}

export function ShareCard({ model, width = NARROW_CARD_WIDTH, glyphOnly = false, ref }: ShareCardProps) {
  const { t } = useTranslation();
  const wide = width >= WIDE_CARD_WIDTH;
  const sources = model.sources ?? [];
  const sourceTotal = model.sourceTotal ?? sources.length;
  const sourceName = sources[0]?.displayName || '\u2014';
  const trigger = model.triggerExcerpt?.trim() ?? '';
  return (
    <article
      ref={ref}
      data-share-card={model.kind}
      style={{
        width,
        boxSizing: 'border-box',
        backgroundColor: SHARE_COLORS.paper,
        color: SHARE_COLORS.ink,
        textAlign: 'left',
        padding: wide ? '32px 36px 26px' : '26px 28px 26px',
        fontFamily: SANS,
        overflowWrap: 'anywhere',
      }}
    >
      <div
        style={{ fontFamily: SANS, fontSize: 11, fontWeight: 500, color: SHARE_COLORS.wood, letterSpacing: '0.04em' }}
      >
        {model.kindLine}
      </div>
      <h2
        style={{
          fontFamily: SERIF,
          fontSize: wide ? 24 : 22,
          lineHeight: wide ? '32px' : '30px',
          fontWeight: 600,
          margin: '10px 0 0',
        }}
      >
        {model.title}
      </h2>
      {model.summary ? (
        <p
          style={{
            fontSize: wide ? 14.5 : 14,
            lineHeight: '22px',
            opacity: 0.82,
            whiteSpace: 'pre-line',
            margin: '12px 0 0',
          }}
        >
          {model.summary}
        </p>
      ) : null}
      {model.kind === 'notification' ? (
        <>
          {sources.length > 0 ? (
            <Section label={t('share.sectionSources')}>
              <div style={{ display: 'flex', alignItems: 'center', gap: 10 }}>
                <AvatarStack
                  sources={sources}
                  total={sourceTotal}
                  size={wide ? 32 : 28}
                  cap={SOURCES_AVATARS}
                  glyphOnly={glyphOnly}
                />
                <div style={{ minWidth: 0 }}>
                  <div style={{ fontSize: 13, fontWeight: 500 }}>
                    {sourceTotal <= 1
                      ? t('share.sourcesOne', { name: sourceName })
                      : t('share.sourcesMany', { name: sourceName, count: sourceTotal })}
                  </div>
                  {(model.evidenceCount ?? 0) > 0 || model.time ? (
                    <div style={{ fontSize: 12, color: SHARE_COLORS.muted }}>
                      {(model.evidenceCount ?? 0) > 0
                        ? t('share.evidenceCount', { count: model.evidenceCount ?? 0 })
                        : model.time}
                    </div>
                  ) : null}
                </div>
              </div>
            </Section>
          ) : null}
          {model.beat?.title ? (
            <Section label={t('share.sectionBeat')}>
              <div style={box}>
                <div style={{ fontSize: 11, fontWeight: 500, color: SHARE_COLORS.wood }}>{model.beat.time}</div>
                <div style={{ fontFamily: SERIF, fontSize: 14.5, lineHeight: '20px', fontWeight: 600 }}>
                  {model.beat.title}
                </div>
              </div>
            </Section>
          ) : null}
          {trigger ? (
            <Section label={t('share.sectionTrigger')}>
              <div style={{ ...box, fontSize: 14, lineHeight: '20px', opacity: 0.88, whiteSpace: 'pre-line' }}>
                {trigger}
              </div>
            </Section>
          ) : null}
        </>
      ) : null}
      {model.kind === 'developments' ? (
        <div style={{ marginTop: 16 }}>
          {(model.rows ?? []).map((row, index) =>
            wide ? (
              <WideRow key={index} row={row} first={index === 0} glyphOnly={glyphOnly} />
            ) : (
              <NarrowRow key={index} row={row} first={index === 0} glyphOnly={glyphOnly} />
            ),
          )}
        </div>
      ) : null}
      {model.kind === 'brief' && (model.paragraphs ?? []).length > 0 ? (
        <div style={{ marginTop: 14, display: 'flex', flexDirection: 'column', gap: 10 }}>
          {(model.paragraphs ?? []).map((paragraph, index) => (
            <p
              key={index}
              style={{ fontSize: 14, lineHeight: '22px', opacity: 0.88, margin: 0, whiteSpace: 'pre-line' }}
            >
              {paragraph}
            </p>
          ))}
        </div>
      ) : null}
      {model.topic ? (
        <div style={{ fontSize: 12.5, lineHeight: '17px', color: SHARE_COLORS.muted, marginTop: 16 }}>
          {model.topic}
        </div>
      ) : null}
      <footer
        style={{
          marginTop: 24,
          paddingTop: 14,
          borderTop: '1px solid rgba(58,36,22,0.18)',
          display: 'flex',
          alignItems: 'baseline',
          justifyContent: 'space-between',
          gap: 12,
        }}
      >
        {/* One line whatever the texts: the site label keeps its full width
            and never breaks, and the tagline gives way with an ellipsis. */}
        <span
          style={{
            fontSize: 11.5,
            lineHeight: '16px',
            color: 'rgba(43,24,16,0.42)',
            minWidth: 0,
            overflow: 'hidden',
            textOverflow: 'ellipsis',
            whiteSpace: 'nowrap',
          }}
        >
          {model.brand} · {model.footerTagline}
        </span>
        <span
          style={{ fontSize: 11.5, fontWeight: 500, color: 'rgba(58,36,22,0.4)', flexShrink: 0, whiteSpace: 'nowrap' }}
        >
          {model.site}
        </span>
      </footer>
    </article>
  );
}
