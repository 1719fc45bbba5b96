import { Bell, Copy, Plus, Search, Settings, Trash2 } from 'lucide-react';
import { useState } from 'react';
import {
  Avatar,
  Button,
  Drawer,
  Field,
  IconButton,
  SegmentedControl,
  Select,
  Switch,
  TagField,
  TextArea,
  TextInput,
  Timeline,
  TimelineItem,
  noticeStore,
  useConfirm,
  type ButtonSize,
  type ButtonVariant,
} from '@/kit';
import { Row, Section } from './ThemeSection';

const VARIANTS: ButtonVariant[] = [
  'primary',
  'secondary',
  'outline',
  'outlineSoft',
  'accent',
  'ghost',
  'link',
  'dangerGhost',
];
const SIZES: ButtonSize[] = ['xs', 'sm', 'md', 'lg'];

const RANGE_OPTIONS = [
  { value: '24h', label: 'Last 24 hours' },
  { value: '7d', label: 'Last 7 days' },
  { value: '30d', label: 'Last 30 days', disabled: true },
  { value: 'all', label: 'All time' },
];

export function ButtonsSection() {
  return (
    <Section id="buttons" title="Buttons">
      {VARIANTS.map((variant) => (
        <Row key={variant} label={variant}>
          {SIZES.map((size) => (
            <Button key={size} variant={variant} size={size}>
              {variant === 'primary' && size === 'lg' ? <Plus size={16} aria-hidden="true" /> : null}
              {size}
            </Button>
          ))}
          <Button variant={variant} disabled>
            disabled
          </Button>
        </Row>
      ))}
      <Row label="icon buttons">
        <IconButton label="Search" icon={<Search size={18} aria-hidden="true" />} />
        <IconButton label="Notifications" icon={<Bell size={18} aria-hidden="true" />} />
        <IconButton label="Settings" icon={<Settings size={18} aria-hidden="true" />} />
        <IconButton label="Copy" icon={<Copy size={18} aria-hidden="true" />} disabled />
      </Row>
    </Section>
  );
}

export function FieldsSection() {
  const [range, setRange] = useState('7d');
  const [keywords, setKeywords] = useState(['Apple', 'supply chain', '芯片']);
  const [empty, setEmpty] = useState<string[]>([]);
  const [full, setFull] = useState(['one', 'two', 'three']);
  return (
    <Section id="fields" title="Fields">
      <div className="grid gap-5 md:grid-cols-2">
        <Field label="Topic title" hint="Shown on the monitor's spine.">
          <TextInput placeholder="e.g. Battery recycling in the EU" />
        </Field>
        <Field label="Verification code">
          <TextInput mono defaultValue="042917" inputMode="numeric" />
        </Field>
        <Field label="Disabled input">
          <TextInput disabled defaultValue="Read only" />
        </Field>
        <Field label="Judgment criteria">
          <TextArea rows={3} placeholder="What counts as a development worth waking you for?" />
        </Field>
        <Field label="Time range">
          <Select options={RANGE_OPTIONS} value={range} onChange={(event) => setRange(event.target.value)} />
        </Field>
        <Field label="Unmatched value (first label shown)">
          <Select options={RANGE_OPTIONS} value="unknown" name="range" />
        </Field>
        <Field label="Disabled selection list">
          <Select options={RANGE_OPTIONS} defaultValue="24h" disabled />
        </Field>
        <div className="translate-x-0 overflow-hidden rounded-md backdrop-blur-sm">
          <Field label="Inside a blurred, clipped box">
            <Select options={RANGE_OPTIONS} defaultValue="7d" />
          </Field>
        </div>
        <Field label="Keywords">
          <TagField aria-label="Keywords" value={keywords} onChange={setKeywords} placeholder="Add keywords" />
        </Field>
        <Field label="Empty tag field">
          <TagField aria-label="Empty tag field" value={empty} onChange={setEmpty} placeholder="Type and press Enter" />
        </Field>
        <Field label="Full tag field (3 of 3)">
          <TagField aria-label="Full tag field" value={full} onChange={setFull} maxItems={3} />
        </Field>
        <Field label="Disabled tag field">
          <TagField
            aria-label="Disabled tag field"
            value={['locked', 'read only']}
            onChange={() => undefined}
            disabled
          />
        </Field>
      </div>
    </Section>
  );
}

export function SwitchesSection() {
  const [tab, setTab] = useState('developments');
  const [panel, setPanel] = useState('week');
  const [push, setPush] = useState(true);
  const [mute, setMute] = useState(false);
  const tabs = [
    { value: 'developments', label: 'Developments' },
    { value: 'decisions', label: 'Gate decisions' },
    { value: 'evidence', label: 'Evidence' },
  ];
  const panels = [
    { value: 'day', label: 'Day' },
    { value: 'week', label: 'Week' },
    { value: 'month', label: 'Month' },
  ];
  return (
    <Section id="switches" title="Segmented and on/off switches">
      <Row label="tabs sm">
        <SegmentedControl aria-label="Tabs small" options={tabs} value={tab} onChange={setTab} />
      </Row>
      <Row label="tabs md">
        <SegmentedControl aria-label="Tabs medium" options={tabs} value={tab} onChange={setTab} size="md" />
      </Row>
      <Row label="panel sm">
        <SegmentedControl aria-label="Panel small" options={panels} value={panel} onChange={setPanel} look="panel" />
      </Row>
      <Row label="panel md">
        <SegmentedControl
          aria-label="Panel medium"
          options={panels}
          value={panel}
          onChange={setPanel}
          look="panel"
          size="md"
        />
      </Row>
      <Row label="on/off">
        <Switch aria-label="Push notifications" checked={push} onChange={setPush} />
        <Switch aria-label="Mute" checked={mute} onChange={setMute} />
        <Switch aria-label="Disabled on" checked disabled onChange={() => undefined} />
        <Switch aria-label="Disabled off" checked={false} disabled onChange={() => undefined} />
      </Row>
    </Section>
  );
}

export function DisplaySection() {
  return (
    <Section id="display" title="Timeline and avatars">
      <div className="grid gap-6 md:grid-cols-2">
        <Timeline aria-label="Developments">
          <TimelineItem stamp="09:42">
            <p className="font-serif font-semibold">Regulator opens consultation</p>
            <p className="text-sm text-vale-muted">Three sources, first seen this morning.</p>
          </TimelineItem>
          <TimelineItem stamp="Dec 14">
            <p className="font-serif font-semibold">Draft rules leaked to press</p>
            <p className="text-sm text-vale-muted">Updated twice since.</p>
          </TimelineItem>
          <TimelineItem stamp="Dec 2">
            <p className="font-serif font-semibold">Monitor created</p>
          </TimelineItem>
        </Timeline>
        <div className="grid content-start gap-2">
          <Row label="sizes">
            <Avatar name="alice" size="xs" />
            <Avatar name="alice" size="sm" />
            <Avatar name="alice" size="md" />
            <Avatar name="alice" size="lg" />
          </Row>
          <Row label="picture">
            <Avatar name="Norvale" src="/icon-192.png" size="lg" />
            <Avatar name="Broken picture" src="/missing-avatar.png" size="lg" />
          </Row>
          <Row label="initials">
            <Avatar name="éclair" />
            <Avatar name="王小明" />
            <Avatar name="" />
          </Row>
        </div>
      </div>
    </Section>
  );
}

export function OverlaysSection() {
  const confirm = useConfirm();
  const [drawerOpen, setDrawerOpen] = useState(false);
  const [answer, setAnswer] = useState('none yet');
  const [sort, setSort] = useState('new');
  return (
    <Section id="overlays" title="Overlays">
      <Row label="drawer">
        <Button onClick={() => setDrawerOpen(true)}>Open drawer</Button>
      </Row>
      <Row label="confirmation">
        <Button
          onClick={async () =>
            setAnswer(
              String(await confirm({ title: 'Archive this monitor?', description: 'You can restore it later.' })),
            )
          }
        >
          Ask
        </Button>
        <Button
          variant="dangerGhost"
          onClick={async () =>
            setAnswer(
              String(
                await confirm({
                  title: 'Log out?',
                  description: 'You will need to sign in again to continue.',
                  confirmText: 'Log out',
                  danger: true,
                }),
              ),
            )
          }
        >
          <Trash2 size={14} aria-hidden="true" /> Ask (danger)
        </Button>
        <output className="text-xs text-vale-muted" data-testid="confirm-answer">
          answer: {answer}
        </output>
      </Row>
      <Row label="notices">
        <Button onClick={() => noticeStore.getState().success('Settings saved.')}>success</Button>
        <Button onClick={() => noticeStore.getState().error('Could not reach the service: connection refused.', 6000)}>
          error
        </Button>
        <Button onClick={() => noticeStore.getState().info('Link copied to the clipboard.')}>info</Button>
        <Button onClick={() => noticeStore.getState().warning('This monitor is paused.')}>warning</Button>
      </Row>
      <Drawer
        open={drawerOpen}
        onClose={() => setDrawerOpen(false)}
        title="Evidence"
        description="Items the gate kept for this development."
        headerExtra={<Button variant="ghost">Share</Button>}
        footer={
          <div className="flex justify-end gap-2">
            <Button variant="accent" onClick={() => setDrawerOpen(false)}>
              Done
            </Button>
          </div>
        }
      >
        <div className="grid gap-4">
          <Field label="Sort by">
            <Select
              options={[
                { value: 'new', label: 'Newest first' },
                { value: 'old', label: 'Oldest first' },
              ]}
              value={sort}
              onChange={(event) => setSort(event.target.value)}
            />
          </Field>
          {Array.from({ length: 6 }, (_, i) => (
            <article key={i} className="terminal-panel p-3 text-sm">
              <h3 className="font-serif font-semibold">Source item {i + 1}</h3>
              <p className="text-vale-muted">A paragraph of collected text that the reader can open.</p>
            </article>
          ))}
        </div>
      </Drawer>
    </Section>
  );
}

/** A selection list at the foot of the page, to show the list opening upwards. */
export function BottomSelect() {
  const [value, setValue] = useState('all');
  return (
    <div className="flex items-center gap-3" data-testid="bottom-select">
      <span className="text-xs text-vale-muted">Opens upwards near the bottom:</span>
      <div className="w-56">
        <Select
          aria-label="Bottom list"
          options={RANGE_OPTIONS}
          value={value}
          onChange={(e) => setValue(e.target.value)}
        />
      </div>
    </div>
  );
}
