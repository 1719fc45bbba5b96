// The full legal texts of the public site, in the two languages it publishes:
// Chinese at `/legal/<document>.html`, English at `/legal/<document>.en.html`.
import { escapeHtml, renderPage, type SiteLanguage } from './page.ts';

export type LegalDocument = 'terms' | 'privacy';

interface LegalText {
  title: string;
  effective: string;
  sections: Array<[heading: string, paragraphs: string[]]>;
}

const TEXTS: Record<LegalDocument, Record<SiteLanguage, LegalText>> = {
  terms: {
    en: {
      title: 'Terms of Service',
      effective: 'Effective date: 2026-06-02',
      sections: [
        [
          '1. Agreement',
          [
            'By creating an account or using Norvale (the desktop client, the web application and the topic reports), you agree to these Terms and to the Privacy Policy. If you do not agree, do not use the service.',
          ],
        ],
        [
          '2. The service',
          [
            'Norvale reads public sources for the topics you describe, decides which items matter to them, groups what it keeps into developments and alerts you when they appear or change. Topic reports are public overviews of a topic over the last two weeks. The service may change, add or remove features, and we will announce changes that reduce what a paid plan includes before they take effect.',
          ],
        ],
        [
          '3. Your account',
          [
            'You must give accurate sign-in details and keep your password and sign-in codes secret. You are responsible for what is done through your account. Tell us at once if you believe someone else has used it.',
          ],
        ],
        [
          '4. Acceptable use',
          [
            'You must use the service lawfully. You must not attack, probe or overload the service, circumvent its limits, collect other users’ data, use it to harass anyone, or describe monitors whose purpose is to infringe the rights of others.',
          ],
        ],
        [
          '5. Content',
          [
            'Items shown by the service come from third-party public sources and remain owned by their rights holders; Norvale shows excerpts and links to the original. The topics, criteria and feedback you enter remain yours; you allow us to process them to provide the service.',
          ],
        ],
        [
          '6. Availability and liability',
          [
            'The service is provided as it is. To the extent permitted by law, we are not liable for interruptions or losses caused by networks, third parties or force majeure, nor for decisions you take on the basis of an alert.',
          ],
        ],
        [
          '7. Ending',
          [
            'You may delete your account at any time. We may suspend an account that breaks these Terms, after notice unless the breach harms the service or other users.',
          ],
        ],
        [
          '8. Changes and contact',
          ['We publish changed Terms on this page with a new effective date. Questions: support@norvale.app.'],
        ],
      ],
    },
    'zh-CN': {
      title: '用户协议（服务条款）',
      effective: '生效日期：2026-06-02',
      sections: [
        [
          '一、协议的接受',
          [
            '注册账号或使用 Norvale（桌面客户端、网页应用及专题报告）即表示你已阅读并同意本协议及《隐私政策》。如不同意，请勿使用本服务。',
          ],
        ],
        [
          '二、服务内容',
          [
            'Norvale 为你描述的主题读取公开信息源，判断哪些内容与之相关，将保留的内容归并为进展，并在进展出现或变化时提醒你。专题报告是某一主题近两周的公开纵览。我们可能调整、增加或下线功能；减少付费方案所含内容的变更将在生效前公告。',
          ],
        ],
        [
          '三、账号',
          [
            '你应提供真实的登录信息，并妥善保管密码与验证码。通过你的账号进行的操作由你负责。如发现账号被他人使用，请立即告知我们。',
          ],
        ],
        [
          '四、使用规范',
          [
            '你应合法合规使用本服务，不得攻击、探测或超载服务，不得规避服务限制、收集其他用户的数据、借此骚扰他人，或建立以侵犯他人权利为目的的监控主题。',
          ],
        ],
        [
          '五、内容',
          [
            '服务中展示的条目来自第三方公开信息源，其知识产权归原权利人所有；Norvale 仅展示摘录并链接原文。你填写的主题、判断标准与反馈归你所有，你授权我们为提供服务而处理这些内容。',
          ],
        ],
        [
          '六、可用性与责任',
          [
            '本服务按现状提供。因网络、第三方或不可抗力导致的服务中断或损失，以及你依据提醒作出的决定，我们在法律允许范围内依法免责。',
          ],
        ],
        [
          '七、终止',
          ['你可随时注销账号。对违反本协议的账号，我们可在通知后暂停其使用；危害服务或其他用户的情形可不经通知。'],
        ],
        ['八、变更与联系', ['协议变更将在本页以新的生效日期发布。如有疑问，请联系 support@norvale.app。']],
      ],
    },
  },
  privacy: {
    en: {
      title: 'Privacy Policy',
      effective: 'Effective date: 2026-06-02',
      sections: [
        [
          '1. What we collect',
          [
            'Account details (e-mail address or mobile number, user name, time zone and language); device and network data (device identifier, platform, application version, network address); push identifiers of the devices you register; and what you configure: monitors, sources, criteria, settings and feedback.',
          ],
        ],
        [
          '2. Why we use it',
          [
            'To keep your account secure, deliver alerts and notifications, troubleshoot failures and improve the service. We do not use your monitors to profile you for advertising.',
          ],
        ],
        [
          '3. Sharing',
          [
            'We do not sell your personal information. We share it only with providers that are necessary to run the service (hosting, e-mail and text-message delivery), bound to use it for that purpose alone, or when the law requires it.',
          ],
        ],
        [
          '4. Retention',
          [
            'We keep your data while your account exists. When you delete your account, we delete its data within 30 days, except what the law requires us to keep.',
          ],
        ],
        [
          '5. Your rights',
          [
            'You may see, correct, export or delete your data, and withdraw consent to optional processing, from your profile or by writing to privacy@norvale.app.',
          ],
        ],
        [
          '6. Changes',
          [
            'We publish a changed policy on this page with a new effective date and tell you in the application about material changes.',
          ],
        ],
      ],
    },
    'zh-CN': {
      title: '隐私政策',
      effective: '生效日期：2026-06-02',
      sections: [
        [
          '一、我们收集的信息',
          [
            '账号信息（邮箱或手机号、用户名、时区与语言）；设备与网络信息（设备标识、平台、应用版本、网络地址）；你登记设备的推送标识；以及你在应用内配置的监控主题、信源、判断标准、设置与反馈。',
          ],
        ],
        [
          '二、使用目的',
          ['用于账号安全、监控提醒与通知、故障排查与服务优化。我们不会利用你的监控主题为广告目的建立画像。'],
        ],
        [
          '三、共享',
          [
            '我们不会出售你的个人信息，仅在实现功能所必需时与服务提供商（托管、邮件与短信发送）共享，并要求其仅为该目的使用；或在法律法规要求时向有权机关提供。',
          ],
        ],
        [
          '四、保存期限',
          ['账号存续期间我们保存你的数据。注销账号后，我们将在 30 天内删除其数据，法律要求保留的除外。'],
        ],
        [
          '五、你的权利',
          [
            '你可以在个人资料中或发送邮件至 privacy@norvale.app，查阅、更正、导出或删除你的数据，并撤回对非必要处理的同意。',
          ],
        ],
        ['六、变更', ['政策变更将在本页以新的生效日期发布，重大变更会在应用内告知你。']],
      ],
    },
  },
};

export function renderLegalPage(document: LegalDocument, language: SiteLanguage): string {
  const text = TEXTS[document][language];
  const sections = text.sections
    .map(
      ([heading, paragraphs]) =>
        `<h2>${escapeHtml(heading)}</h2>\n${paragraphs.map((p) => `<p>${escapeHtml(p)}</p>`).join('\n')}`,
    )
    .join('\n');
  return renderPage(
    language,
    text.title,
    `<h1>${escapeHtml(text.title)}</h1>\n<p class="meta">${escapeHtml(text.effective)}</p>\n${sections}`,
  );
}
