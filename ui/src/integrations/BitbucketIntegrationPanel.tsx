import { IconBrandBitbucket } from "@tabler/icons-react";
import { ConnectionPanel } from "./ConnectionPanel";
import type { IntegrationPanelProps } from "./IntegrationsSection";
import { bitbucketInfo } from "./providerInfo";
import { bitbucketSpec } from "./providers";

const spec = bitbucketSpec();

/** The Bitbucket connection panel. */
export default function BitbucketIntegrationPanel(props: IntegrationPanelProps) {
  return <ConnectionPanel spec={spec} icon={<IconBrandBitbucket size={18} aria-hidden="true" />} info={bitbucketInfo} {...props} />;
}
