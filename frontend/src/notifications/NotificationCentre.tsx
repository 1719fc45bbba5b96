import { useCallback, useEffect, useMemo, useState } from 'react';
import { useNavigate, useSearchParams } from 'react-router-dom';
import { Bell, Layers, List } from 'lucide-react';
import { Button, cn, focusRing, useConfirm } from '@/kit';
import { formatDayAware, resolveTimeZone, translate, useTranslation } from '@/i18n';
import { useWideViewport, workspaceLayoutStore } from '@/layout';
import { useSession } from '@/session';
import { askAgain, useQuery, useQueryClient } from '@/query';
import {
  useUnreadCount,
  displayTitle,
  eventKind,
  isUnread,
  secondaryText,
  sourceLabel,
  type NotificationRecord,
  notificationRuntime,
  notificationDetailPath,
} from '@/inbox';
import { ListStatusPanel, type ListStatus } from './ListStatusPanel';
import { NotificationDetail } from './NotificationDetail';
import { notificationKeys } from './keys';
import {
  errorMessage,
  notificationDetailQuery,
  notificationListQuery,
  upsertListed,
  useDeleteNotificationMutation,
  useMarkAllReadMutation,
  useMarkReadMutation,
  useReadThread,
  type NotificationList,
} from './queries';
import {
  buildGroups,
  buildThreads,
  filterItems,
  headerUnread,
  pinnedIds,
  rowItem,
  threadIsUnread,
  type NotificationThread,
  type ReadFilter,
  type TypeFilter,
} from './threads';

const NO_ITEMS: NotificationRecord[] = [];

export function useViewerTimeZone(): string {
  return resolveTimeZone(useSession((state) => state.user?.timeZone));
}

/** The selection of the URL: the key `n` when it is more than blanks. */
function selectionOf(params: URLSearchParams): string | null {
  const value = params.get('n');
  return value !== null && value.trim() !== '' ? value : null;
}

/** The notifications the address limits the list to (a quiet-hours summary names them), or null. */
function onlyOf(params: URLSearchParams): ReadonlySet<string> | null {
  const value = params.get('only');
  if (value === null) return null;
  const ids = value.split(',').filter((id) => id.trim() !== '');
  return ids.length > 0 ? new Set(ids) : null;
}

interface ThreadRowProps {
  thread: NotificationThread;
  wide: boolean;
  selected: boolean;
  deleting: boolean;
  timeZone: string;
  onChoose: (thread: NotificationThread) => void;
}

function ThreadRow({ thread, wide, selected, deleting, timeZone, onChoose }: ThreadRowProps) {
  const { t } = useTranslation();
  const row = rowItem(thread);
  const unread = threadIsUnread(thread);
  const kind = eventKind(row);
  const when = formatDayAware(row.createdAt, timeZone);
  const origin = sourceLabel(row) || (row.monitorTitle ?? '').trim() || t('notifications.unnamedMonitor');
  const second = wide && (unread || selected) ? secondaryText(row) : null;
  return (
    <li>
      <button
        type="button"
        data-testid="notification-row"
        data-notification-id={row.id}
        data-unread={unread ? 'true' : 'false'}
        aria-current={selected ? 'true' : undefined}
        disabled={deleting}
        inert={deleting}
        onClick={() => onChoose(thread)}
        className={cn(
          'flex w-full items-start gap-2.5 px-3 py-2.5 text-left transition-colors hover:bg-vale-surface-high/30',
          selected && 'bg-vale-surface-high/45',
          deleting && 'opacity-40',
          focusRing,
        )}
      >
        {wide ? <Bell aria-hidden="true" size={15} className="mt-0.5 shrink-0 text-vale-muted" /> : null}
        <span className="min-w-0 flex-1">
          <span
            className={cn(
              'block text-sm text-vale-text [overflow-wrap:anywhere]',
              (unread || selected) && 'font-semibold',
            )}
          >
            {displayTitle(row)}
          </span>
          <span className="mt-0.5 block text-xs text-vale-muted">
            {wide && kind !== 'other' ? (
              <>
                <span className="rounded-sm border border-vale-border/30 px-1 py-px text-[10px]">
                  {row.developmentEvent === 'updated'
                    ? t('notifications.filterTypeUpdated')
                    : t('notifications.filterTypeCreated')}
                </span>
                {' · '}
              </>
            ) : null}
            {origin}
            {' · '}
            <time
              dateTime={row.createdAt}
              title={when.absolute && when.absolute !== when.display ? when.absolute : undefined}
            >
              {when.display}
            </time>
            {thread.items.length > 1 ? ` · ${t('notifications.threadCount', { count: thread.items.length })}` : ''}
          </span>
          {second ? <span className="mt-1 line-clamp-3 block text-xs text-vale-text/80">{second}</span> : null}
        </span>
        {unread ? (
          <span
            aria-hidden="true"
            data-testid="unread-dot"
            className="mt-1.5 size-2 shrink-0 rounded-full bg-blue-500"
          />
        ) : null}
      </button>
    </li>
  );
}

export function NotificationCentre() {
  const { t } = useTranslation();
  const wide = useWideViewport();
  const timeZone = useViewerTimeZone();
  const confirm = useConfirm();
  const navigate = useNavigate();
  const [searchParams, setSearchParams] = useSearchParams();
  const { refresh } = useUnreadCount(0);
  const queryClient = useQueryClient();
  const listQuery = useQuery(notificationListQuery(queryClient));
  const items = listQuery.data?.items ?? NO_ITEMS;
  const total = listQuery.data?.total ?? 0;
  // What failed in the last action; a reload of the list clears it.
  const [actionError, setActionError] = useState<string | null>(null);
  const error =
    actionError ??
    (listQuery.error && !listQuery.isFetching ? errorMessage(listQuery.error, translate('common.loadFailed')) : null);

  const [readFilter, setReadFilter] = useState<ReadFilter>('all');
  const [typeFilter, setTypeFilter] = useState<TypeFilter>('all');
  const [grouped, setGrouped] = useState(true);
  const readMark = useMarkReadMutation();
  const allRead = useMarkAllReadMutation();
  const deletion = useDeleteNotificationMutation();
  const readThread = useReadThread();
  const deletingId = deletion.isPending ? deletion.variables : null;
  const marking = readMark.isPending;

  const selectedId = selectionOf(searchParams);
  const only = useMemo(() => onlyOf(searchParams), [searchParams]);
  const shownItems = useMemo(() => (only ? items.filter((item) => only.has(item.id)) : items), [items, only]);

  // The older address form names the selection `notificationId`.
  useEffect(() => {
    const legacy = searchParams.get('notificationId');
    if (legacy === null) return;
    const next = new URLSearchParams(searchParams);
    next.delete('notificationId');
    next.set('n', legacy);
    setSearchParams(next, { replace: true });
  }, [searchParams, setSearchParams]);

  useEffect(() => {
    if (selectedId) workspaceLayoutStore.getState().rememberNotificationId(selectedId);
  }, [selectedId]);

  const reload = useCallback(() => {
    setActionError(null);
    void askAgain(queryClient, { queryKey: notificationKeys.list, exact: true });
  }, [queryClient]);

  useEffect(
    () =>
      notificationRuntime.subscribe((event) => {
        if (!event.notificationId) {
          reload();
          return;
        }
        queryClient.fetchQuery(notificationDetailQuery(event.notificationId)).then((record) => {
          upsertListed(queryClient, record);
          void refresh();
        }, reload);
      }),
    [queryClient, refresh, reload],
  );

  const allThreads = useMemo(() => buildThreads(items), [items]);
  const pinned = useMemo(() => pinnedIds(allThreads, selectedId), [allThreads, selectedId]);
  const visibleThreads = useMemo(
    () => buildThreads(filterItems(shownItems, readFilter, typeFilter, pinned)),
    [shownItems, readFilter, typeFilter, pinned],
  );
  const groups = useMemo(() => (grouped ? buildGroups(visibleThreads) : null), [grouped, visibleThreads]);
  const unreadHere = headerUnread(items);
  const selectedThreadKey = useMemo(
    () => allThreads.find((thread) => thread.items.some((item) => item.id === selectedId))?.key ?? null,
    [allThreads, selectedId],
  );

  const markThreadRead = useCallback(
    (thread: NotificationThread) => readThread(thread.items.filter(isUnread).map((item) => item.id)),
    [readThread],
  );

  // An item arriving in the open thread is read at once.
  useEffect(() => {
    if (!wide || !selectedThreadKey) return;
    const thread = allThreads.find((candidate) => candidate.key === selectedThreadKey);
    if (thread) markThreadRead(thread);
  }, [wide, selectedThreadKey, allThreads, markThreadRead]);

  // The detail follows the selection's own query, so an answer for an earlier
  // selection never takes its place; a failed load shows no detail.
  const detailQuery = useQuery({ ...notificationDetailQuery(selectedId ?? ''), enabled: wide && selectedId !== null });
  // A read marked here may be newer than the service's answer.
  const listedReadAt = items.find((item) => item.id === selectedId)?.readAt ?? null;
  const detailLoading = wide && selectedId !== null && detailQuery.isPending;
  const loadedRecord = wide && selectedId !== null && !detailQuery.isError ? detailQuery.data : undefined;
  const detail = useMemo(
    () => (loadedRecord ? { ...loadedRecord, readAt: loadedRecord.readAt ?? listedReadAt } : null),
    [loadedRecord, listedReadAt],
  );

  const select = (id: string | null) => {
    const next = new URLSearchParams(searchParams);
    if (id) next.set('n', id);
    else next.delete('n');
    setSearchParams(next, { replace: true });
  };

  const choose = (thread: NotificationThread) => {
    markThreadRead(allThreads.find((candidate) => candidate.key === thread.key) ?? thread);
    const id = thread.latest.id;
    if (wide) select(id);
    else void navigate(notificationDetailPath(id));
  };

  const markRead = (record: NotificationRecord) =>
    readMark.mutate(record.id, {
      onError: (failure) => setActionError(errorMessage(failure, translate('notifications.markReadFailed'))),
    });

  const markAllRead = () =>
    allRead.mutate(undefined, {
      onError: (failure) => setActionError(errorMessage(failure, translate('notifications.operationFailed'))),
    });

  const remove = async (id: string) => {
    const confirmed = await confirm({
      title: t('notifications.delete'),
      description: t('notifications.deleteConfirm'),
      confirmText: t('common.delete'),
      danger: true,
    });
    if (!confirmed) return;
    setActionError(null);
    deletion.mutate(id, {
      onSuccess: () => {
        if (id !== selectedId) return;
        const first = wide ? queryClient.getQueryData<NotificationList>(notificationKeys.list)?.items[0] : undefined;
        select(first ? first.id : null);
      },
      onError: (failure) => setActionError(errorMessage(failure, translate('notifications.deleteFailed'))),
    });
  };

  const deletingKey = deletingId
    ? allThreads.find((thread) => thread.items.some((item) => item.id === deletingId))?.key
    : undefined;

  let status: ListStatus = 'ready';
  if (listQuery.isPending) status = 'initialLoading';
  else if (items.length === 0 || visibleThreads.length === 0) status = 'empty';
  else if (listQuery.isFetching) status = 'refreshing';

  const renderRows = (threads: NotificationThread[]) => (
    <ul className="divide-y divide-vale-border/15">
      {threads.map((thread) => (
        <ThreadRow
          key={thread.key}
          thread={thread}
          wide={wide}
          selected={thread.key === selectedThreadKey}
          deleting={thread.key === deletingKey}
          timeZone={timeZone}
          onChoose={choose}
        />
      ))}
    </ul>
  );

  const typeOptions: Array<[TypeFilter, string]> = wide
    ? [
        ['all', t('notifications.filterTypeAll')],
        ['created', t('notifications.filterTypeCreated')],
        ['updated', t('notifications.filterTypeUpdated')],
      ]
    : [
        ['created', t('notifications.filterTypeCreated')],
        ['updated', t('notifications.filterTypeUpdated')],
      ];

  const list = (
    <div className="flex flex-col gap-3">
      <header className="flex items-end justify-between gap-3 px-3 pt-4">
        <div>
          <h1 className="font-serif text-xl font-semibold text-vale-text">{t('notifications.title')}</h1>
          <p className="text-xs text-vale-muted" data-testid="centre-unread">
            {t('notifications.unread', { count: unreadHere })}
            {wide && total > items.length ? ` · ${total}` : ''}
          </p>
        </div>
        {unreadHere > 0 ? (
          wide ? (
            <Button size="xs" variant="accent" className="h-auto px-3 py-1.5" onClick={markAllRead}>
              {t('notifications.markAllRead')}
            </Button>
          ) : (
            <Button variant="link" className="text-xs underline" onClick={markAllRead}>
              {t('notifications.markAllRead')}
            </Button>
          )
        ) : null}
      </header>
      {only ? (
        <div
          className="mx-3 flex items-center justify-between gap-3 rounded border border-vale-border/30 bg-vale-surface-high/40 px-3 py-2 text-xs text-vale-text"
          data-testid="centre-only"
        >
          <span>{t('notifications.onlyQuiet', { count: only.size })}</span>
          <Button
            variant="link"
            className="text-xs underline"
            onClick={() => {
              const next = new URLSearchParams(searchParams);
              next.delete('only');
              setSearchParams(next, { replace: true });
            }}
          >
            {t('notifications.showAll')}
          </Button>
        </div>
      ) : null}
      <div className="flex flex-col gap-2 px-3">
        <div
          role="tablist"
          aria-label={t('notifications.filterRead')}
          className="flex gap-4 border-b border-vale-border/20"
        >
          {(
            [
              ['all', t('notifications.filterAll')],
              ['unread', t('notifications.filterUnread')],
            ] as Array<[ReadFilter, string]>
          ).map(([value, label]) => (
            <button
              key={value}
              type="button"
              role="tab"
              aria-selected={readFilter === value}
              onClick={() => setReadFilter(value)}
              className={cn(
                '-mb-px border-b-2 pb-1.5 text-sm',
                readFilter === value
                  ? 'border-vale-accent font-medium text-vale-text'
                  : 'border-transparent text-vale-muted',
                focusRing,
              )}
            >
              {label}
            </button>
          ))}
        </div>
        <div className="flex flex-wrap items-center justify-between gap-2">
          <div role="group" aria-label={t('notifications.filterType')} className="flex flex-wrap gap-1.5">
            {typeOptions.map(([value, label]) => (
              <button
                key={value}
                type="button"
                aria-pressed={typeFilter === value}
                onClick={() => setTypeFilter(!wide && typeFilter === value ? 'all' : value)}
                className={cn(
                  'rounded-full border px-2.5 py-0.5 text-xs',
                  typeFilter === value
                    ? 'tex-leather border-transparent text-vale-on-accent'
                    : 'border-vale-border/30 text-vale-muted hover:text-vale-text',
                  focusRing,
                )}
              >
                {label}
              </button>
            ))}
          </div>
          {/* A bordered toggle with the mode's icon, like the filters beside
              it: as bare text it read as a caption, not as a switch. */}
          <button
            type="button"
            aria-pressed={grouped}
            onClick={() => setGrouped((value) => !value)}
            className={cn(
              'inline-flex min-h-6 items-center gap-1 rounded-full border border-vale-border/40 px-2.5 py-0.5 text-xs text-vale-muted hover:border-vale-border/70 hover:text-vale-text',
              grouped && 'bg-vale-surface-high/40 text-vale-text',
              focusRing,
            )}
          >
            {grouped ? <Layers size={12} aria-hidden="true" /> : <List size={12} aria-hidden="true" />}
            {wide
              ? grouped
                ? t('notifications.groupByMonitorOn')
                : t('notifications.groupByMonitorOff')
              : grouped
                ? t('notifications.groupCompactOn')
                : t('notifications.groupCompactOff')}
          </button>
        </div>
      </div>
      <ListStatusPanel
        status={status}
        emptyTitle={items.length === 0 ? t('notifications.empty') : t('notifications.emptyFilter')}
        error={error}
        onRetry={items.length === 0 ? reload : undefined}
      >
        {groups
          ? groups.map((group) => (
              <section key={group.monitorId} data-testid="monitor-group" className="pb-2">
                <h2 className="flex items-baseline justify-between gap-2 px-3 pt-3 pb-1 text-xs font-semibold text-vale-muted">
                  <span className="truncate">{group.monitorTitle || t('notifications.unnamedMonitor')}</span>
                  {group.unreadCount > 0 ? (
                    <span className="shrink-0 font-normal">
                      {t('notifications.groupUnread', { count: group.unreadCount })}
                    </span>
                  ) : null}
                </h2>
                {renderRows(group.threads)}
              </section>
            ))
          : renderRows(visibleThreads)}
      </ListStatusPanel>
    </div>
  );

  if (!wide) return <div className="pb-4">{list}</div>;

  return (
    <div className="flex h-full min-h-0">
      <div className="h-full w-[24rem] min-w-[20rem] max-w-[28rem] shrink-0 overflow-y-auto">{list}</div>
      <div className="h-full min-w-0 flex-1 overflow-y-auto border-l border-dashed border-vale-border/40 px-6 py-5">
        {detailLoading ? (
          <p className="text-sm text-vale-muted">{t('common.loading')}</p>
        ) : detail ? (
          <NotificationDetail
            record={detail}
            wide
            timeZone={timeZone}
            marking={marking}
            deleting={deletingId === detail.id}
            onMarkRead={() => markRead(detail)}
            onDelete={() => void remove(detail.id)}
          />
        ) : (
          <div className="flex h-full flex-col items-center justify-center gap-1 text-center">
            <p className="font-serif text-lg text-vale-text">{t('workspace.selectNotification')}</p>
            <p className="text-sm text-vale-muted">{t('notifications.selectHint')}</p>
          </div>
        )}
      </div>
    </div>
  );
}
