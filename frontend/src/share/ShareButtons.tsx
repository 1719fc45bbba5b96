import { Share2 } from 'lucide-react';
import { useState } from 'react';
import { translate, useTranslation } from '@/i18n';
import { Button, noticeStore } from '@/kit';
import type { DevelopmentRecord } from '@/monitorModel';
import {
  developmentShareModel,
  notificationShareModel,
  type ShareCardModel,
  type ShareableNotification,
} from './model';
import { useSharePreview } from './useSharePreview';

/** A "Share" button that owns one preview and is disabled while it is open. */
function ShareButton({ build }: { build: () => ShareCardModel }) {
  const { t } = useTranslation();
  const { shareModel, preview, open } = useSharePreview();
  const [starting, setStarting] = useState(false);
  const start = async () => {
    setStarting(true);
    try {
      await shareModel(build());
    } catch (error) {
      console.error('[share] building the card failed', error);
      noticeStore.getState().error(translate('share.failed'));
    } finally {
      setStarting(false);
    }
  };
  return (
    <>
      <Button variant="ghost" size="xs" disabled={open || starting} onClick={() => void start()}>
        <Share2 size={14} aria-hidden="true" />
        {t('share.action')}
      </Button>
      {preview}
    </>
  );
}

export interface DevelopmentShareButtonProps {
  development: DevelopmentRecord;
  monitorTitle: string;
  viewerTz: string;
}

/** The development drawer's Share button. */
export function DevelopmentShareButton({ development, monitorTitle, viewerTz }: DevelopmentShareButtonProps) {
  return <ShareButton build={() => developmentShareModel(development, monitorTitle, viewerTz)} />;
}

export interface NotificationShareButtonProps {
  notification: ShareableNotification;
  viewerTz: string;
}

/** The notification detail's Share action. */
export function NotificationShareButton({ notification, viewerTz }: NotificationShareButtonProps) {
  return <ShareButton build={() => notificationShareModel(notification, viewerTz)} />;
}
