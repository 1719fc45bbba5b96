// Demo data for an empty database: the demo account (address and password from the
// settings), its own monitors in English and Chinese, an official catalogue with two
// subscriptions, and three weeks of items, decisions, developments, briefs and
// notifications (older ones read, the last two days unread).
import type { AppContext } from '../context.ts';
import { hashPassword, newId } from '../security.ts';
import { createUser } from './accounts.ts';
import { defaultCriteria, makeRng, sourcesFor, type Lang, type Story, type Term } from './content.ts';
import { backfill } from './creation.ts';
import { getMonitorRow } from './monitors.ts';
import { refreshBrief } from './brief.ts';
import { ingestItem } from './ingest.ts';

interface SeedMonitor {
  title: string;
  description: string;
  lang: Lang;
  entities: Array<[string, string]>;
  keywords: Array<[string, string]>;
  focus?: string[];
  exclude?: string[];
  reportSlug?: string;
  pushOnUpdate?: boolean;
  limitedBaseline?: boolean;
}

const OWN: SeedMonitor[] = [
  {
    title: 'AI chip export controls',
    description: 'Licensing rules, enforcement and industry responses around export controls on AI accelerators.',
    lang: 'en',
    entities: [
      ['Trade Bureau', '贸易局'],
      ['Helix Semiconductor', '赫利克斯半导体'],
      ['Northgate Foundry', '北门晶圆'],
    ],
    keywords: [
      ['export controls', '出口管制'],
      ['AI accelerators', 'AI 加速芯片'],
      ['licensing rules', '许可规则'],
      ['advanced packaging', '先进封装'],
    ],
    focus: ['licensing rules'],
    exclude: ['hiring'],
    reportSlug: 'ai-chip-export-controls',
    pushOnUpdate: true,
  },
  {
    title: 'EU AI Act implementation',
    description: 'Codes of practice, deadlines and enforcement as the EU AI Act takes effect.',
    lang: 'en',
    entities: [
      ['European Commission', '欧盟委员会'],
      ['AI Office', '人工智能办公室'],
      ['Parliament committee', '议会委员会'],
    ],
    keywords: [
      ['general-purpose AI code', '通用人工智能准则'],
      ['high-risk systems', '高风险系统'],
      ['compliance deadlines', '合规期限'],
    ],
  },
  {
    title: '新能源汽车价格战',
    description: '跟踪主要车企降价、补贴政策与电池成本变化对新能源汽车市场的影响。',
    lang: 'zh',
    entities: [
      ['Yuanhang Auto', '远航汽车'],
      ['Xingchi EV', '星驰新能源'],
      ['the industry ministry', '工信部'],
    ],
    keywords: [
      ['price cuts', '降价'],
      ['subsidies', '补贴'],
      ['battery costs', '电池成本'],
      ['exports', '出口'],
    ],
    reportSlug: 'nev-price-war',
  },
  {
    title: '长三角低空经济政策',
    description: '关注长三角地区低空经济、无人机物流与空域管理的政策落地。',
    lang: 'zh',
    entities: [
      ['the Shanghai government', '上海市政府'],
      ['Suzhou Industrial Park', '苏州工业园区'],
      ['Yunying Drones', '云鹰无人机'],
    ],
    keywords: [
      ['low-altitude economy', '低空经济'],
      ['drone logistics', '无人机物流'],
      ['airspace management', '空域管理'],
    ],
    limitedBaseline: true,
  },
];

const OFFICIAL: SeedMonitor[] = [
  {
    title: 'Central bank rate decisions',
    description: 'Rate moves and guidance from the major central banks.',
    lang: 'en',
    entities: [
      ['the Federal Reserve', '美联储'],
      ['the ECB', '欧洲央行'],
      ['the Bank of Japan', '日本央行'],
    ],
    keywords: [
      ['interest rates', '利率'],
      ['inflation outlook', '通胀前景'],
      ['balance sheet', '资产负债表'],
    ],
    reportSlug: 'central-bank-rates',
  },
  {
    title: 'Frontier AI model releases',
    description: 'New frontier models, their capabilities and safety evaluations.',
    lang: 'en',
    entities: [
      ['Aurora Labs', '极光实验室'],
      ['Quanta AI', '量子智能'],
      ['the AI Safety Institute', '人工智能安全研究所'],
    ],
    keywords: [
      ['model release', '模型发布'],
      ['safety evaluation', '安全评估'],
      ['benchmarks', '基准测试'],
    ],
    reportSlug: 'frontier-ai-models',
  },
  {
    title: 'Semiconductor supply chain',
    description: 'Fabs, materials and logistics across the chip supply chain.',
    lang: 'en',
    entities: [
      ['Northgate Foundry', '北门晶圆'],
      ['Keystone Materials', '基石材料'],
    ],
    keywords: [
      ['wafer capacity', '晶圆产能'],
      ['lithography tools', '光刻设备'],
      ['rare gases', '稀有气体'],
    ],
  },
  {
    title: 'Climate negotiations',
    description: 'Positions, drafts and outcomes of international climate talks.',
    lang: 'en',
    entities: [
      ['the COP presidency', 'COP 主席国'],
      ['the G20', '二十国集团'],
    ],
    keywords: [
      ['emissions targets', '减排目标'],
      ['climate finance', '气候融资'],
      ['coal phase-down', '煤电退出'],
    ],
  },
  {
    title: 'Space launch industry',
    description: 'Launch schedules, failures and contracts in commercial spaceflight.',
    lang: 'en',
    entities: [
      ['Orbital Forge', '轨道锻造'],
      ['the space agency', '航天局'],
    ],
    keywords: [
      ['launch schedule', '发射计划'],
      ['reusable boosters', '可回收火箭'],
      ['satellite contracts', '卫星合同'],
    ],
  },
  {
    title: 'Crypto regulation',
    description: 'Licensing, enforcement and stablecoin rules for crypto markets.',
    lang: 'en',
    entities: [
      ['the securities regulator', '证券监管机构'],
      ['Ledgerline', '账本线交易所'],
    ],
    keywords: [
      ['stablecoin rules', '稳定币规则'],
      ['exchange licensing', '交易所牌照'],
      ['enforcement actions', '执法行动'],
    ],
  },
  {
    title: '房地产政策动向',
    description: '限购、信贷与保障房等房地产政策的最新调整。',
    lang: 'zh',
    entities: [
      ['the housing ministry', '住建部'],
      ['major city governments', '一线城市政府'],
    ],
    keywords: [
      ['purchase limits', '限购'],
      ['mortgage rates', '房贷利率'],
      ['affordable housing', '保障性住房'],
    ],
    reportSlug: 'property-policy',
  },
  {
    title: '人工智能大模型发布',
    description: '国内外主要大模型发布、评测与开源动态。',
    lang: 'zh',
    entities: [
      ['Quanta AI', '量子智能'],
      ['Tianqiong Tech', '天穹科技'],
    ],
    keywords: [
      ['open-source models', '开源模型'],
      ['inference pricing', '推理价格'],
      ['model evaluation', '模型评测'],
    ],
  },
  {
    title: '新型储能产业',
    description: '储能装机、电价机制与产业链价格变化。',
    lang: 'zh',
    entities: [
      ['Hengyuan Energy Storage', '恒源储能'],
      ['the grid company', '电网公司'],
    ],
    keywords: [
      ['installed capacity', '装机规模'],
      ['time-of-use pricing', '分时电价'],
      ['cell prices', '电芯价格'],
    ],
  },
  {
    title: '跨境电商监管',
    description: '跨境电商税收、海关与平台规则的变化。',
    lang: 'zh',
    entities: [
      ['the customs administration', '海关总署'],
      ['Haina Marketplace', '海纳平台'],
    ],
    keywords: [
      ['customs rules', '通关规则'],
      ['tax rebates', '出口退税'],
      ['platform compliance', '平台合规'],
    ],
  },
];

const terms = (pairs: Array<[string, string]>): Term[] => pairs.map(([en, zh]) => ({ en, zh }));

function insertMonitor(
  app: AppContext,
  def: SeedMonitor,
  ownerId: string | null,
  createdAt: Date,
  index: number,
): string {
  const id = newId();
  const story: Story = { lang: def.lang, entities: terms(def.entities), keywords: terms(def.keywords) };
  const pool = sourcesFor(def.lang);
  const sources = pool.filter((_, i) => (i + index) % 3 !== 0).slice(0, 4);
  const created = createdAt.toISOString();
  app.repos.monitors.insert({
    id,
    owner_id: ownerId,
    is_official: ownerId ? 0 : 1,
    topic: def.title,
    lang: def.lang,
    title: def.title,
    description: def.description,
    create_status: 'ready',
    create_step: 'done',
    create_hints: '[]',
    create_started_at: created,
    baseline_status: def.limitedBaseline ? 'limited' : 'complete',
    baseline_done_at: def.limitedBaseline
      ? new Date(Date.now() + Math.max(app.settings.baselineCatchUpMs, 3600_000)).toISOString()
      : created,
    source_ids: JSON.stringify(sources.map((s) => s.id)),
    entities: JSON.stringify(story.entities.map((e) => e[def.lang])),
    keywords: JSON.stringify(story.keywords.map((k) => k[def.lang])),
    topic_scope: JSON.stringify({ focus: def.focus ?? [], exclude: def.exclude ?? [], notes: '' }),
    judge: JSON.stringify({ quoteMaxLength: 4000, criteriaPrompt: '' }),
    criteria_prompt_default: defaultCriteria(story, def.title),
    push_on_update: def.pushOnUpdate ? 1 : 0,
    public_report_slug: def.reportSlug ?? null,
    public_report_generated_at: def.reportSlug ? new Date(Date.now() - 6 * 3600_000).toISOString() : null,
    story: JSON.stringify(story),
    created_at: created,
    updated_at: created,
  });
  return id;
}

export async function seedDemo(app: AppContext): Promise<void> {
  const { settings } = app;
  const passwordHash = await hashPassword(settings.demoPassword);
  const now = new Date();
  const days = 21;
  const rng = makeRng(20261216);
  const started = new Date(now.getTime() - days * 24 * 3600_000 - 3600_000);
  const readBefore = new Date(now.getTime() - 2 * 24 * 3600_000);
  const tx = app.db.transaction(() => {
    const user = createUser(app, {
      email: settings.demoEmail,
      username: settings.demoUsername,
      passwordHash,
      locale: 'en',
      timeZone: settings.defaultTimezone,
    });
    const own = OWN.map((def, i) => insertMonitor(app, def, user.id, new Date(started.getTime() + i * 3600_000), i));
    const official = OFFICIAL.map((def, i) =>
      insertMonitor(app, def, null, new Date(started.getTime() - (i + 1) * 86400_000), i),
    );
    // Two subscriptions: one pushing updates, one muted.
    const subscriptions = app.repos.subscriptions;
    subscriptions.add(user.id, official[0], started.toISOString(), { pushOnUpdate: true });
    subscriptions.add(user.id, official[6], started.toISOString(), { muted: true });
    // History week by week, with the brief recomputed at the end of each week as the
    // service would, so that changes of the situation raise their own notifications.
    for (const id of [...own, ...official]) {
      const row = getMonitorRow(app, id)!;
      for (let week = days / 7; week > 0; week -= 1) {
        const from = new Date(now.getTime() - week * 7 * 86400_000);
        const to = new Date(now.getTime() - (week - 1) * 7 * 86400_000);
        backfill(app, row, rng, { from, to }, own.includes(id) ? 6 : 4, true, readBefore);
        refreshBrief(app, getMonitorRow(app, id)!, week === 1 ? now : to, { notify: true, readBefore });
      }
    }
    if (settings.benchDevelopments > 0) seedBenchMonitor(app, user.id, settings.benchDevelopments, rng, now);
  });
  tx();
}

/**
 * An opt-in monitor with many developments over the last 90 days, for the timeline
 * benchmark: strong items arrive evenly until the monitor carries `count` developments
 * (re-reports of recent events become their updates). It notifies nobody.
 */
function seedBenchMonitor(
  app: AppContext,
  userId: string,
  count: number,
  rng: ReturnType<typeof makeRng>,
  now: Date,
): void {
  const def: SeedMonitor = {
    title: 'Timeline benchmark',
    description: 'A monitor with many developments, written for the timeline benchmark.',
    lang: 'en',
    entities: [
      ['Benchmark Agency', '基准机构'],
      ['Load Test Corp', '压测公司'],
      ['the review board', '审查委员会'],
    ],
    keywords: [
      ['throughput', '吞吐量'],
      ['latency budget', '延迟预算'],
      ['rendering', '渲染'],
      ['pagination', '分页'],
    ],
  };
  const id = insertMonitor(app, def, userId, new Date(now.getTime() - 91 * 86400_000), 0);
  const row = getMonitorRow(app, id)!;
  const span = 89 * 86400_000;
  const expectedItems = Math.ceil(count / 0.6);
  const developments = app.repos.developments;
  for (let i = 0; i < expectedItems * 4; i += 1) {
    if (developments.count(id) >= count) break;
    const at = new Date(
      Math.min(now.getTime() - 60_000, now.getTime() - span + ((i + rng.next()) / expectedItems) * span),
    );
    ingestItem(app, row, { rng, at, quality: 'strong', notify: false });
  }
  refreshBrief(app, getMonitorRow(app, id)!, now);
}

export async function seedIfEmpty(app: AppContext): Promise<void> {
  if (app.settings.seed !== 'demo') return;
  if (app.repos.users.count() > 0) return;
  const started = Date.now();
  await seedDemo(app);
  app.log(`[seed] demo data written in ${Date.now() - started} ms; demo account ${app.settings.demoEmail}`);
}
