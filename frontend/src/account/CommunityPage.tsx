import { useConfig } from '@/api';
import { buttonClasses } from '@/kit';
import { useTranslation, type TranslationKey } from '@/i18n';
import { chooseCommunityChannels, type CommunityChannelId } from './community';

const TITLES: Record<CommunityChannelId, TranslationKey> = {
  wechat: 'community.fallback.wechat',
  whatsapp: 'community.fallback.whatsapp',
};

/** Links to the users' chat groups as the service configures them; reads the init-config already loaded. */
export function CommunityPage() {
  const { t } = useTranslation();
  const community = useConfig((state) => state.config?.community);
  const channels = chooseCommunityChannels(community);
  return (
    <div className="h-full overflow-y-auto">
      <div className="mx-auto max-w-[48rem] px-6 py-8">
        <h1 className="font-serif text-2xl font-semibold text-vale-text">{t('nav.community')}</h1>
        <p className="mt-2 text-sm text-vale-muted">{t('community.hint')}</p>
        {channels.length === 0 ? (
          <p className="mt-8 text-sm text-vale-muted">{t('community.empty')}</p>
        ) : (
          <ul className="mt-8 grid gap-4 sm:grid-cols-2">
            {channels.map((channel) => {
              const title = t(TITLES[channel.id]);
              return (
                <li
                  key={channel.id}
                  className="terminal-panel flex flex-col items-center gap-4 p-5"
                  data-channel={channel.id}
                >
                  <h2 className="font-serif text-lg font-semibold text-vale-text">{title}</h2>
                  {channel.qrImageUrl ? (
                    <div className="rounded-md bg-white p-3">
                      <img
                        src={channel.qrImageUrl}
                        alt={title}
                        width={224}
                        height={224}
                        className="h-56 w-56 object-contain"
                      />
                    </div>
                  ) : null}
                  <div className="flex flex-wrap justify-center gap-2">
                    {channel.actionUrl ? (
                      <a
                        href={channel.actionUrl}
                        target="_blank"
                        rel="noopener noreferrer"
                        className={buttonClasses('primary', 'sm')}
                      >
                        {t('community.openLink')}
                      </a>
                    ) : null}
                    {channel.qrImageUrl ? (
                      <a
                        href={channel.qrImageUrl}
                        target="_blank"
                        rel="noopener noreferrer"
                        className={buttonClasses('ghost', 'sm')}
                      >
                        {t('community.openQr')}
                      </a>
                    ) : null}
                  </div>
                </li>
              );
            })}
          </ul>
        )}
      </div>
    </div>
  );
}
