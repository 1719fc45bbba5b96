import { Bell, House, LayoutGrid, List, MessagesSquare, User } from 'lucide-react';
import { Avatar, Button, SegmentedControl, noticeStore } from '@/kit';
import { Section } from './ThemeSection';

const NAV = [
  { icon: House, label: 'Home', active: true },
  { icon: LayoutGrid, label: 'Topics' },
  { icon: List, label: 'Watchdesk' },
  { icon: Bell, label: 'Alerts', badge: 3 },
  { icon: User, label: 'Settings' },
];

/** The theme put together the way the frame uses it: wood rail, linen page, paper panels, leather accents. */
export function StudySection() {
  return (
    <Section id="study" title="The study, put together">
      <div className="flex h-80 overflow-hidden rounded-md border border-vale-border/30">
        <nav
          aria-label="Sample rail"
          className="tex-wood flex w-[216px] shrink-0 flex-col gap-1 p-3 shadow-[inset_-8px_0_12px_-8px_rgb(0_0_0/0.6)]"
        >
          <div className="brand-lockup mb-3 flex items-center gap-2 px-2 py-1 text-[1.02rem] font-semibold text-[#f3ead4]">
            <img src="/mark.svg" alt="" width={20} height={20} />
            Norvale<span className="text-vale-gold">溯衡</span>
          </div>
          {NAV.map(({ icon: Icon, label, active, badge }) => (
            <span
              key={label}
              className={`flex items-center gap-2.5 rounded-md px-2.5 py-2 font-serif text-[13px] ${
                active ? 'tex-leather-dark text-[#f3ead4]' : 'text-[#eadcc0]'
              }`}
            >
              <Icon size={17} aria-hidden="true" />
              <span className="flex-1 truncate">{label}</span>
              {badge ? (
                <span className="rounded-full bg-vale-danger px-1.5 text-[10px] leading-4 font-semibold text-white">
                  {badge}
                </span>
              ) : null}
            </span>
          ))}
          <span className="mt-auto flex items-center gap-2.5 px-2.5 py-2 font-serif text-[13px] text-[#eadcc0]">
            <MessagesSquare size={17} aria-hidden="true" />
            Community
          </span>
        </nav>
        <div className="tex-linen flex min-w-0 flex-1 flex-col gap-3 p-5">
          <div className="flex items-center gap-3">
            <div className="tex-spine flex h-16 w-5 shrink-0 rounded-sm shadow-sm" aria-hidden="true" />
            <div className="min-w-0 flex-1">
              <h3 className="font-serif text-xl font-semibold">Battery recycling in the EU</h3>
              <p className="text-sm text-vale-muted">4 developments this week · last update 09:42</p>
            </div>
            <Button variant="primary" size="md" onClick={() => noticeStore.getState().success('Brief refreshed.')}>
              Refresh brief
            </Button>
          </div>
          <SegmentedControl
            aria-label="Sample tabs"
            options={[
              { value: 'dev', label: 'Developments' },
              { value: 'gate', label: 'Gate decisions' },
              { value: 'evidence', label: 'Evidence' },
            ]}
            value="dev"
            onChange={() => undefined}
          />
          <article className="terminal-panel flex gap-3 p-4">
            <Avatar name="Reuters" size="sm" />
            <div className="min-w-0">
              <h4 className="font-serif font-semibold">Commission proposes recycled-content quotas</h4>
              <p className="text-sm text-vale-muted">
                Most of it has nothing to do with you — this one does: the quota covers the cells your monitor tracks.
              </p>
            </div>
          </article>
          <div className="tex-shelf mt-auto h-3 rounded-sm" aria-hidden="true" />
        </div>
      </div>
    </Section>
  );
}
