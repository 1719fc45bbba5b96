import { useEffect, useId, useRef, useState } from 'react';
import { Link } from 'react-router-dom';
import { serviceMessage } from '@/api';
import { Button, Drawer, TextArea, cn, focusRing, noticeStore } from '@/kit';
import { translate, useTranslation } from '@/i18n';
import {
  FEEDBACK_CATEGORIES,
  MAX_DESCRIPTION,
  buildFeedbackBody,
  categoryKey,
  descriptionProblem,
  monitorSettingsPath,
  needsDescription,
  successKey,
  thresholdHintPercent,
  type FeedbackAnswer,
  type FeedbackCategory,
  type FeedbackInit,
} from './feedback';
import { useSubmitFeedbackMutation } from './queries';

export interface MonitorQualityFeedbackDialogProps {
  open: boolean;
  init: FeedbackInit | null | undefined;
  onClose: () => void;
  onSubmitted?: (answer: FeedbackAnswer) => void;
}

/** The dialog's drawer, loaded the first time an opener opens it. */
export function FeedbackDrawer({ open, init, onClose, onSubmitted }: MonitorQualityFeedbackDialogProps) {
  const { t } = useTranslation();
  const [category, setCategory] = useState<FeedbackCategory>('false_positive');
  const [text, setText] = useState('');
  const [error, setError] = useState('');
  const submission = useSubmitFeedbackMutation();
  const submitting = submission.isPending;
  const textId = useId();
  const errorId = useId();
  // A submission outlives a close; it reports through the opener's latest callbacks.
  const callbacks = useRef({ onClose, onSubmitted });
  useEffect(() => {
    callbacks.current = { onClose, onSubmitted };
  }, [onClose, onSubmitted]);

  // Every opening starts afresh from its init; closing keeps nothing.
  const opening = open ? (init ?? null) : null;
  const [session, setSession] = useState<FeedbackInit | null>(null);
  if (opening !== session) {
    setSession(opening);
    if (opening) {
      setCategory(opening.defaultCategory ?? 'false_positive');
      setText('');
      setError('');
      submission.reset();
    }
  }

  const sourceRequest = category === 'source_request';
  const required = needsDescription(category);
  const percent = thresholdHintPercent(category, init?.relevanceScore);

  const submit = () => {
    if (!init || submitting) return;
    const problem = descriptionProblem(category, text);
    if (problem) {
      setError(t(problem));
      return;
    }
    setError('');
    submission.mutate(buildFeedbackBody(init, category, text), {
      onSuccess: (answer) => {
        callbacks.current.onSubmitted?.(answer);
        callbacks.current.onClose();
        noticeStore.getState().success(translate(successKey(category, answer)));
      },
      onError: (failure) => setError(serviceMessage(failure) || t('feedback.monitorQuality.failed')),
    });
  };

  return (
    <Drawer
      open={open && !!init}
      onClose={onClose}
      panelClassName="md:max-w-[40rem]"
      title={t(sourceRequest ? 'feedback.monitorQuality.sourceRequestTitle' : 'feedback.monitorQuality.title')}
      description={t(sourceRequest ? 'feedback.monitorQuality.sourceRequestIntro' : 'feedback.monitorQuality.intro')}
      footer={
        <div className="flex justify-end gap-2">
          <Button variant="outline" size="md" onClick={onClose}>
            {t('common.cancel')}
          </Button>
          <Button variant="primary" size="md" onClick={submit} disabled={submitting}>
            {submitting ? t('common.submitting') : t('feedback.monitorQuality.submit')}
          </Button>
        </div>
      }
    >
      <form
        className="flex flex-col gap-4 text-sm"
        onSubmit={(event) => {
          event.preventDefault();
          submit();
        }}
      >
        {sourceRequest ? (
          <p className="rounded-md border border-vale-accent/30 bg-vale-accent/10 px-3 py-2 text-vale-text">
            {t('feedback.monitorQuality.sourceRequestPromise')}
          </p>
        ) : null}
        <fieldset className="flex flex-col gap-2">
          <legend className="mb-2 text-sm font-medium text-vale-text">
            {t('feedback.monitorQuality.categoryLabel')}
          </legend>
          <div className="flex flex-wrap gap-2">
            {FEEDBACK_CATEGORIES.map((value) => {
              const chosen = value === category;
              return (
                <button
                  key={value}
                  type="button"
                  aria-pressed={chosen}
                  onClick={() => {
                    setCategory(value);
                    setError('');
                  }}
                  className={cn(
                    'rounded-full border px-3 py-1 text-xs',
                    chosen
                      ? 'border-vale-accent bg-vale-accent/15 font-semibold text-vale-text'
                      : 'border-vale-border/35 text-vale-muted hover:text-vale-text',
                    focusRing,
                  )}
                >
                  {t(categoryKey(value))}
                </button>
              );
            })}
          </div>
        </fieldset>
        {percent !== null && init ? (
          <div
            className="rounded-md border border-vale-warn/35 bg-vale-warn/10 px-3 py-2 text-vale-text"
            data-testid="feedback-threshold-hint"
          >
            <p>{t('feedback.monitorQuality.hintAdjustThreshold', { percent })}</p>
            <Link
              to={monitorSettingsPath(init.monitorId)}
              onClick={onClose}
              className={cn('mt-1 inline-block font-semibold text-vale-accent hover:underline', focusRing)}
            >
              {t('feedback.monitorQuality.openSettings')}
              {' →'}
            </Link>
          </div>
        ) : null}
        {category === 'intent_mismatch' ? (
          <p className="text-vale-muted">{t('feedback.monitorQuality.hintIntentMismatch')}</p>
        ) : null}
        <div className="flex flex-col gap-1.5">
          <label htmlFor={textId} className="text-sm font-medium text-vale-text">
            {t(required ? 'feedback.monitorQuality.bodyLabelRequired' : 'feedback.monitorQuality.bodyLabel')}
          </label>
          <TextArea
            id={textId}
            rows={4}
            maxLength={MAX_DESCRIPTION}
            value={text}
            required={required}
            aria-required={required}
            aria-invalid={error ? true : undefined}
            aria-describedby={error ? errorId : undefined}
            placeholder={t(
              sourceRequest
                ? 'feedback.monitorQuality.sourceRequestPlaceholder'
                : 'feedback.monitorQuality.bodyPlaceholder',
            )}
            onChange={(event) => setText(event.target.value)}
          />
        </div>
        {error ? (
          <p id={errorId} role="alert" className="text-vale-danger">
            {error}
          </p>
        ) : null}
      </form>
    </Drawer>
  );
}
