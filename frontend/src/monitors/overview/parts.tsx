import { ArrowDownRight, ArrowUpRight, Info, Loader2, Minus, Sparkles } from 'lucide-react';
import { cn } from '@/kit';
import { useTranslation, type TranslationKey } from '@/i18n';
import { briefSegments, cleanBriefParagraph } from './brief';

const STEP_LABELS: Record<string, TranslationKey> = {
  understand: 'monitors.createProgress.stepUnderstand',
  describe: 'monitors.createProgress.stepDescribe',
  sources: 'monitors.createProgress.stepSources',
  embedding: 'monitors.createProgress.stepIndex',
  saving: 'monitors.createProgress.stepSave',
  backfill: 'monitors.createProgress.stepBackfill',
  bootstrap: 'monitors.createProgress.stepBootstrap',
};

export function stepLabelKey(step: string | null | undefined): TranslationKey {
  return (step && Object.hasOwn(STEP_LABELS, step) ? STEP_LABELS[step] : undefined) ?? 'monitors.initializingIntel';
}

export function InitializingNotice({
  createStep,
  createStatus,
}: {
  createStep?: string | null;
  createStatus?: string | null;
}) {
  const { t } = useTranslation();
  if (createStatus !== 'processing') return null;
  return (
    <p
      role="status"
      className="mb-3 flex items-center gap-2 rounded-md border border-vale-border/25 bg-vale-surface/70 px-3 py-2 text-sm text-vale-text"
    >
      <Loader2 size={16} aria-hidden="true" className="shrink-0 animate-spin text-vale-accent" />
      <span>{t(stepLabelKey(createStep))}</span>
    </p>
  );
}

const HINT_LABELS: Record<string, TranslationKey> = {
  topic_may_be_narrow: 'monitors.createHint.topicMayBeNarrow',
  sources_from_search_only: 'monitors.createHint.sourcesFromSearchOnly',
};

export function CreationHints({ hints }: { hints?: readonly string[] | null }) {
  const { t } = useTranslation();
  const known = (hints ?? []).filter((hint) => Object.hasOwn(HINT_LABELS, hint));
  if (known.length === 0) return null;
  return (
    <div className="mb-3 flex flex-col gap-1">
      {known.map((hint, index) => (
        <p key={`${hint}:${index}`} className="flex items-start gap-1.5 text-xs text-vale-muted">
          <Info size={13} aria-hidden="true" className="mt-0.5 shrink-0" />
          <span>{t(HINT_LABELS[hint]!)}</span>
        </p>
      ))}
    </div>
  );
}

const CHANGE_TYPES: Record<string, { key: TranslationKey; tone: string; Icon: typeof Sparkles }> = {
  escalation: {
    key: 'monitors.changeTypeEscalation',
    tone: 'border-vale-danger/35 bg-vale-danger/8 text-vale-danger',
    Icon: ArrowUpRight,
  },
  new_development: {
    key: 'monitors.changeTypeNewDevelopment',
    tone: 'border-vale-accent/35 bg-vale-accent/8 text-vale-accent',
    Icon: Sparkles,
  },
  de_escalation: {
    key: 'monitors.changeTypeDeEscalation',
    tone: 'border-vale-green-text/35 bg-vale-green-tint/40 text-vale-green-text',
    Icon: ArrowDownRight,
  },
};
const NO_CHANGE = {
  key: 'monitors.changeTypeNoChange' as TranslationKey,
  tone: 'border-vale-border/30 bg-vale-surface/60 text-vale-muted',
  Icon: Minus,
};

export function ChangeTypeBanner({ changeType, changes }: { changeType: string; changes: readonly string[] }) {
  const { t } = useTranslation();
  const look = (Object.hasOwn(CHANGE_TYPES, changeType) ? CHANGE_TYPES[changeType] : undefined) ?? NO_CHANGE;
  const { Icon } = look;
  return (
    <div className={cn('mb-3 rounded-md border px-3 py-2', look.tone)} data-change-type={changeType}>
      <p className="flex items-center gap-1.5 text-xs font-semibold">
        <Icon size={14} aria-hidden="true" />
        {t(look.key)}
      </p>
      {changes.length > 0 ? (
        <ul className="mt-1 list-disc pl-5 text-xs text-vale-text">
          {changes.map((change, index) => (
            <li key={`${index}:${change}`}>{change}</li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}

/** One brief paragraph: service text as React text nodes only, bold runs in the ink colour. */
export function BriefParagraph({ text, className }: { text: string; className?: string }) {
  const cleaned = cleanBriefParagraph(text);
  if (cleaned === '') return null;
  return (
    <p
      className={cn(
        'text-sm leading-relaxed [overflow-wrap:anywhere] whitespace-pre-line text-vale-text/85',
        className,
      )}
    >
      {briefSegments(cleaned).map((segment, index) =>
        segment.bold ? (
          <strong key={index} className="font-semibold text-vale-text">
            {segment.text}
          </strong>
        ) : (
          <span key={index}>{segment.text}</span>
        ),
      )}
    </p>
  );
}
