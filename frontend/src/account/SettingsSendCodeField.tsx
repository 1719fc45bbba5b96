import { useTranslation } from '@/i18n';
import { TextInput } from '@/kit';
import { normalizePhone } from './phone';
import { BindSendButton } from './profileControls';
import { codeTargetReady, type SendCodeFieldProps } from './SendCodeField';

// The code field in the kit's look, for the profile's binding forms; it
// lives apart from the signed-out look so that the sign-in download does not
// carry the kit pieces it draws with.

export type SettingsSendCodeFieldProps = Pick<
  SendCodeFieldProps,
  'kind' | 'id' | 'label' | 'value' | 'onChange' | 'sender' | 'onSend'
>;

/** The field and its send button, the label read by screen readers only. */
export function SettingsSendCodeField({
  kind,
  id,
  label,
  value,
  onChange,
  sender,
  onSend,
}: SettingsSendCodeFieldProps) {
  const { t } = useTranslation();
  return (
    <>
      <label htmlFor={id} className="sr-only">
        {label}
      </label>
      <div className="flex gap-2">
        {kind === 'phone' ? (
          <div className="flex min-w-0 flex-1">
            <span
              className="flex h-10 items-center rounded-l-md border border-r-0 border-vale-border/35 bg-vale-surface-high/40 px-3 text-sm font-medium"
              aria-hidden="true"
            >
              +86
            </span>
            <TextInput
              id={id}
              name="phone"
              type="tel"
              value={value}
              onChange={(event) => onChange(normalizePhone(event.target.value))}
              placeholder={t('auth.phonePlaceholder')}
              inputMode="numeric"
              autoComplete="tel-national"
              className="min-w-0 rounded-l-none"
            />
          </div>
        ) : (
          <TextInput
            id={id}
            name="email"
            type="email"
            value={value}
            onChange={(event) => onChange(event.target.value)}
            placeholder={t('auth.emailPlaceholder')}
            autoComplete="email"
            className="min-w-0 flex-1"
          />
        )}
        <BindSendButton
          ready={codeTargetReady(kind, value)}
          sending={sender.sending}
          secondsLeft={sender.secondsLeft}
          onSend={() => onSend?.()}
        />
      </div>
    </>
  );
}
